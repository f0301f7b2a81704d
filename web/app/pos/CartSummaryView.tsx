import { formatMoney } from "../format/format";
import type { CartSummary } from "./cartSummary";

export function CartSummaryView({ summary }: { summary: CartSummary }) {
  const { totals, evaluation, manualDiscount, roundingAmount, grandTotal } = summary;
  return (
    <dl className="pos-sum">
      <div>
        <dt>المجموع</dt>
        <dd>{formatMoney(totals.sub_total)}</dd>
      </div>
      {evaluation.applied.map((offer) => (
        <div key={offer.id} className="pos-sum-offer">
          <dt>عرض: {offer.name}</dt>
          <dd>− {formatMoney(offer.amount_minor / 100)}</dd>
        </div>
      ))}
      {manualDiscount !== 0 && (
        <div>
          <dt>الخصم</dt>
          <dd>− {formatMoney(manualDiscount)}</dd>
        </div>
      )}
      {totals.vat_amt !== 0 && (
        <div>
          <dt>الضريبة</dt>
          <dd>{formatMoney(totals.vat_amt)}</dd>
        </div>
      )}
      {roundingAmount > 0 && (
        <div>
          <dt>التقريب</dt>
          <dd>+ {formatMoney(roundingAmount)}</dd>
        </div>
      )}
      <div className="cart-total">
        <dt>الإجمالي</dt>
        <dd>{formatMoney(grandTotal)}</dd>
      </div>
    </dl>
  );
}

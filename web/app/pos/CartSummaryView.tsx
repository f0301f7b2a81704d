import { formatMoney } from "../format/format";
import { RefusalNote } from "../ui/RefusalNote";
import { type CartSummary, pounds } from "./cartSummary";

export function CartSummaryView({ summary }: { summary: CartSummary }) {
  const { totals, evaluation, manualDiscountMinor, refusal } = summary;
  return (
    <>
      <dl className="pos-sum">
        <div>
          <dt>المجموع</dt>
          <dd>{formatMoney(pounds(totals.sub_total_minor))}</dd>
        </div>
        {evaluation.applied.map((offer) => (
          <div key={offer.id} className="pos-sum-offer">
            <dt>عرض: {offer.name}</dt>
            <dd>− {formatMoney(pounds(offer.amount_minor))}</dd>
          </div>
        ))}
        {manualDiscountMinor !== 0 && (
          <div>
            <dt>الخصم</dt>
            <dd>− {formatMoney(pounds(manualDiscountMinor))}</dd>
          </div>
        )}
        {totals.vat_minor !== 0 && (
          <div>
            <dt>الضريبة</dt>
            <dd>{formatMoney(pounds(totals.vat_minor))}</dd>
          </div>
        )}
        {totals.rounding_minor > 0 && (
          <div>
            <dt>التقريب</dt>
            <dd>+ {formatMoney(pounds(totals.rounding_minor))}</dd>
          </div>
        )}
        <div className="cart-total">
          <dt>الإجمالي</dt>
          <dd>{formatMoney(summary.grandTotal)}</dd>
        </div>
      </dl>
      <RefusalNote refusal={refusal} />
    </>
  );
}

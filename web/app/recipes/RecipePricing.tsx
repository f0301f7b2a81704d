import type { ProductRecord } from "../../backend/products/productRecords";
import { formatDollars, formatMoney, formatPercent } from "../format/format";
import { NumberInput } from "../ui/NumberInput";
import { RefusalNote } from "../ui/RefusalNote";
import { AMOUNT_BOUNDS, MARKUP_BOUNDS, refusalOf } from "../ui/typedNumber";
import { CostBar } from "./CostBar";
import type { DraftFigures } from "./recipeDraft";
import { pricePartsText, profitUnitName } from "./recipeTexts";

interface RecipePricingProps {
  product: ProductRecord;
  figures: DraftFigures;
  sell: number;
  markup: string;
  /** Pounds; 0 without a rounding step. */
  roundingStep: number;
  onSell: (sell: number) => void;
  onMarkup: (markup: string) => void;
}

/** The sale price, the wanted profit, and what the recipe's cost leaves of the price. */
export function RecipePricing(props: RecipePricingProps) {
  const { product, figures, sell, markup, roundingStep, onSell, onMarkup } = props;
  const dollarPriced = Number(product.dollar_price) > 0;
  const cost = figures.costMinor / 100;
  const price = figures.priceMinor / 100;
  const profit = figures.profitMinor / 100;
  const suggested = figures.suggestedMinor / 100;
  const markupRefusal = refusalOf(markup, MARKUP_BOUNDS);
  return (
    <section className="panel form-grid recipe-pricing">
      <h3 className="panel-title">السعر والربح</h3>
      <div className="g2">
        {dollarPriced ? (
          <div className="fixed-price">
            <strong>
              {formatMoney(product.sell)} ({formatDollars(product.dollar_price)})
            </strong>
            <small>مسعّر بالدولار ويُحسب من سعر الصرف. لتغييره: صفحة المنيو.</small>
          </div>
        ) : (
          <label>
            سعر البيع (ل.س)
            <NumberInput value={sell} {...AMOUNT_BOUNDS} onValue={onSell} />
          </label>
        )}
        <label>
          الربح المطلوب فوق الكلفة (%)
          <input
            value={markup}
            inputMode="decimal"
            placeholder="مثلًا 100"
            aria-invalid={markupRefusal !== null ? true : undefined}
            onChange={(event) => onMarkup(event.target.value)}
          />
          <RefusalNote refusal={markupRefusal} />
        </label>
      </div>
      <div className="recipe-figures">
        <span>
          <small>الكلفة</small> {formatMoney(cost)}
        </span>
        <span className={profit < 0 ? "loss" : undefined}>
          <small>
            {profit < 0 ? "الخسارة" : "الربح"} في {profitUnitName(product.unit)}
          </small>{" "}
          {formatMoney(Math.abs(profit))}
          {figures.markup !== null && <small> ({formatPercent(figures.markup)})</small>}
        </span>
      </div>
      <CostBar cost={cost} price={price} />
      {price > 0 && <p className="derived-note">{pricePartsText(price, cost, profit)}</p>}
      {markup.trim() !== "" && suggested > 0 && (
        <p className="derived-note suggested-price">
          لربح {markup.trim()}% فوق الكلفة: {formatMoney(suggested)}
          {roundingStep > 0 && ` (مقرَّب للأعلى لأقرب ${formatMoney(roundingStep)})`}
          {!dollarPriced && suggested !== sell && (
            <button type="button" className="row-action" onClick={() => onSell(suggested)}>
              استعمل هذا السعر
            </button>
          )}
        </p>
      )}
    </section>
  );
}

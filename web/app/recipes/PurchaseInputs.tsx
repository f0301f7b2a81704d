import type { PurchaseFields } from "../../domain/recipes/recipeEntry";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS, DOLLAR_BOUNDS, QTY_BOUNDS } from "../ui/typedNumber";

interface PurchaseInputsProps {
  value: PurchaseFields;
  unit: string;
  onChange: (value: PurchaseFields) => void;
}

/** "اشتريت <qty> <unit> بسعر <price> <currency>": what was paid for how much. */
export function PurchaseInputs({ value, unit, onChange }: PurchaseInputsProps) {
  return (
    <div className="purchase-inputs">
      <label>
        اشتريت
        <NumberInput
          value={value.qty}
          {...QTY_BOUNDS}
          onValue={(qty) => onChange({ ...value, qty })}
        />
      </label>
      <span className="purchase-unit">{unit}</span>
      <label>
        بسعر
        <NumberInput
          value={value.price}
          {...(value.currency === "usd" ? DOLLAR_BOUNDS : AMOUNT_BOUNDS)}
          onValue={(price) => onChange({ ...value, price })}
        />
      </label>
      <label>
        العملة
        <select
          value={value.currency}
          onChange={(event) =>
            onChange({ ...value, currency: event.target.value === "usd" ? "usd" : "syp" })
          }
        >
          <option value="syp">ل.س</option>
          <option value="usd">$</option>
        </select>
      </label>
    </div>
  );
}

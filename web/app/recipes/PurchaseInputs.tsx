import type { PurchaseFields } from "../../domain/recipes/recipeEntry";
import { NumberInput } from "../ui/NumberInput";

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
        <NumberInput value={value.qty} min={0} onValue={(qty) => onChange({ ...value, qty })} />
      </label>
      <span className="purchase-unit">{unit}</span>
      <label>
        بسعر
        <NumberInput
          value={value.price}
          min={0}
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

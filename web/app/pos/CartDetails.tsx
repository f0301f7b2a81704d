import { forwardRef } from "react";
import { TOTAL_ROUNDING_OPTIONS } from "../../domain/money";
import { NumberInput } from "../ui/NumberInput";
import { AMOUNT_BOUNDS, PERCENT_BOUNDS } from "../ui/typedNumber";
import type { CartState } from "./cartMemory";

interface CartDetailsProps {
  cart: CartState;
  open: boolean;
  onToggle: () => void;
  onChange: (patch: Partial<CartState>) => void;
  /**
   * Drawn locked while the screen shows the cart's work; from the press on the cart refuses
   * changes, and the number fields ask `held` at each keystroke so a typed text never stays.
   */
  locked: boolean;
  held: () => boolean;
}

function filled(cart: CartState): boolean {
  return (
    cart.customerName !== "" ||
    cart.customerPhone !== "" ||
    cart.discount !== 0 ||
    cart.vatRate !== 0 ||
    cart.notes !== ""
  );
}

export const CartDetails = forwardRef<HTMLDivElement, CartDetailsProps>(function CartDetails(
  { cart, open, onToggle, onChange, locked, held },
  ref,
) {
  return (
    <div className="pos-details" ref={ref}>
      <button
        type="button"
        className="ghost-button pos-details-toggle"
        aria-expanded={open}
        onClick={onToggle}
      >
        الزبون والخصم والملاحظات{!open && filled(cart) ? " (مُعبّأ)" : ""}
      </button>
      {open && (
        <div className="pos-details-fields">
          <label>
            اسم الزبون
            <input
              disabled={locked}
              value={cart.customerName}
              onChange={(event) => onChange({ customerName: event.target.value })}
            />
          </label>
          <label>
            هاتف الزبون
            <input
              disabled={locked}
              type="tel"
              inputMode="tel"
              dir="ltr"
              className="arabic-hint"
              placeholder="مطلوب للبيع الآجل"
              value={cart.customerPhone}
              onChange={(event) => onChange({ customerPhone: event.target.value })}
            />
          </label>
          <label>
            الخصم (ل.س)
            <NumberInput
              disabled={locked}
              held={held}
              {...AMOUNT_BOUNDS}
              value={cart.discount}
              onValue={(discount) => onChange({ discount })}
            />
          </label>
          <label>
            الضريبة %
            <NumberInput
              disabled={locked}
              held={held}
              {...PERCENT_BOUNDS}
              value={cart.vatRate}
              onValue={(vatRate) => onChange({ vatRate })}
            />
          </label>
          <label>
            التقريب
            <select
              disabled={locked}
              value={cart.roundingStep}
              onChange={(event) => onChange({ roundingStep: Number(event.target.value) })}
            >
              {TOTAL_ROUNDING_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </label>
          <label className="pos-notes">
            ملاحظات
            <textarea
              disabled={locked}
              rows={2}
              value={cart.notes}
              onChange={(event) => onChange({ notes: event.target.value })}
            />
          </label>
        </div>
      )}
    </div>
  );
});

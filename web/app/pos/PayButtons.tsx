import { forwardRef } from "react";
import type { PaymentMethod } from "./saleBuilder";

const METHODS: ReadonlyArray<{
  method: PaymentMethod;
  label: string;
  key: string;
  className: string;
}> = [
  { method: "cash", label: "دفع نقدي", key: "F9", className: "primary-button pos-pay-cash" },
  { method: "debt", label: "آجل", key: "F10", className: "ghost-button" },
  { method: "wallet", label: "محفظة", key: "F7", className: "ghost-button" },
];

interface PayButtonsProps {
  busy: boolean;
  /** The cash button's words while a sale is out or must be sent again. */
  cashLabel?: string;
  onPay: (method: PaymentMethod) => void;
}

export const PayButtons = forwardRef<HTMLDivElement, PayButtonsProps>(function PayButtons(
  { busy, cashLabel, onPay },
  ref,
) {
  return (
    <div className="pos-pay" ref={ref}>
      {METHODS.map(({ method, label, key, className }) => (
        <button
          key={method}
          type="button"
          className={className}
          disabled={busy}
          onClick={() => onPay(method)}
        >
          {method === "cash" && cashLabel ? cashLabel : label} <kbd>{key}</kbd>
        </button>
      ))}
    </div>
  );
});

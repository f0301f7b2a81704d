import { forwardRef } from "react";
import { PAY_BUSY } from "./cartWorkText";
import type { PaymentMethod } from "./saleBuilder";
import { payWaits, useCartWork } from "./usePosCart";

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
  /** Whose cart they pay: the buttons follow its work themselves, drawn at the press. */
  userKey: string;
  onPay: (method: PaymentMethod) => void;
}

export const PayButtons = forwardRef<HTMLDivElement, PayButtonsProps>(function PayButtons(
  { userKey, onPay },
  ref,
) {
  const work = useCartWork(userKey);
  const busy = payWaits(work);
  /** The cash button's words while a sale is out or must be sent again. */
  const cashLabel = work ? PAY_BUSY[work] : undefined;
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

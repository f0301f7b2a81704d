import { forwardRef } from "react";
import type { CartWork } from "./cartMemory";
import { PAY_BUSY } from "./cartWorkText";
import type { PaymentMethod } from "./saleBuilder";
import { quantityWaitText, useUnfinishedQuantity } from "./typedQuantities";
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
  /**
   * Whose cart they pay: the buttons follow its work and its typed quantities themselves, drawn
   * at the press.
   */
  userKey: string;
  /**
   * The work the screen shows: the cash button's words follow it, so the press changes no text
   * (only the buttons' state) while the page is the sale's.
   */
  shown: CartWork | null;
  onPay: (method: PaymentMethod) => void;
}

export const PayButtons = forwardRef<HTMLDivElement, PayButtonsProps>(function PayButtons(
  { userKey, shown, onPay },
  ref,
) {
  const work = useCartWork(userKey);
  const typed = useUnfinishedQuantity(userKey);
  // A new sale waits while a line's quantity is typed and says no quantity yet; a sale sent
  // before goes again as it was.
  const typingWait = work === null ? typed : null;
  const busy = payWaits(work) || typingWait !== null;
  /** The cash button's words while a sale is out or must be sent again. */
  const cashLabel = work && shown ? PAY_BUSY[shown] : undefined;
  return (
    <>
      {typingWait !== null && (
        <p className="pos-work-note" role="status">
          {quantityWaitText(typingWait)}
        </p>
      )}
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
    </>
  );
});

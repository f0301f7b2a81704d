// Changes a linked till sent whose answer was lost: waiting for the main till's word, then what
// it said, with the receipt to print, until the cashier puts the line away.
import type { AwaitedOutcome } from "../../backend/link/linkStatus";
import { desktopCall } from "../../boot/desktopCall";
import { formatMoney } from "../format/format";
import { outcomeWords } from "./linkText";

export function LinkOutcomes({ outcomes }: { outcomes: readonly AwaitedOutcome[] }) {
  return outcomes.map((awaited) => {
    const words = outcomeWords(awaited, formatMoney);
    return (
      <span
        key={awaited.request_id}
        className={words.warn ? "pos-foot-warn link-outcome" : "link-outcome"}
        role="status"
      >
        {words.text}
        {words.receipt && (
          <button
            type="button"
            className="link-outcome-button"
            onClick={() => void desktopCall("print.invoice", { invoice_id: words.receipt! })}
          >
            اطبع الإيصال
          </button>
        )}
        {words.settled && (
          <button
            type="button"
            className="link-outcome-button"
            onClick={() =>
              void desktopCall("link.dismissOutcome", { request_id: awaited.request_id })
            }
          >
            حسنًا
          </button>
        )}
      </span>
    );
  });
}

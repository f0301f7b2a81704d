// Changes a linked till sent whose answer was lost: waiting for the main till's word, then what
// it said, with the receipt to print, until the cashier puts the line away.
import { useState } from "react";
import type { AwaitedOutcome } from "../../backend/link/linkStatus";
import { desktopCall } from "../../boot/desktopCall";
import { formatMoney } from "../format/format";
import { outcomeWords } from "./linkText";

export function LinkOutcomes({ outcomes }: { outcomes: readonly AwaitedOutcome[] }) {
  return outcomes.map((awaited) => <LinkOutcome key={awaited.request_id} awaited={awaited} />);
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

function LinkOutcome({ awaited }: { awaited: AwaitedOutcome }) {
  const [failure, setFailure] = useState("");
  const words = outcomeWords(awaited, formatMoney);
  const run = (work: Promise<unknown>, fallback: string) => {
    setFailure("");
    work.catch((error: unknown) => setFailure(messageOf(error, fallback)));
  };
  return (
    <span className={words.warn ? "pos-foot-warn link-outcome" : "link-outcome"} role="status">
      {words.text}
      {words.receipt && (
        <button
          type="button"
          className="link-outcome-button"
          onClick={() =>
            run(desktopCall("print.invoice", { invoice_id: words.receipt! }), "تعذّرت الطباعة")
          }
        >
          اطبع الإيصال
        </button>
      )}
      {words.settled && (
        <button
          type="button"
          className="link-outcome-button"
          onClick={() =>
            run(
              desktopCall("link.dismissOutcome", { request_id: awaited.request_id }),
              "تعذّر التنفيذ",
            )
          }
        >
          حسنًا
        </button>
      )}
      {failure && <span className="link-outcome-failure">{failure}</span>}
    </span>
  );
}

import { useEffect, useRef } from "react";
import { ASK_TITLE_ID, AskLayer, splitMessage } from "./AskLayer";
import { answerDialog, type ConfirmRequest } from "./dialogQueue";

export function ConfirmDialog({ request }: { request: ConfirmRequest }) {
  const back = useRef<HTMLButtonElement>(null);
  const { title, details } = splitMessage(request.message);

  // Focus rests on the safe answer, so an Enter pressed without looking answers false.
  useEffect(() => back.current?.focus(), []);

  const cancel = () => answerDialog(request, false);

  return (
    <AskLayer role="alertdialog" onCancel={cancel}>
      <div className="modal-panel ask-panel confirm-panel">
        <div className="modal-head">
          <strong id={ASK_TITLE_ID}>{title}</strong>
        </div>
        {details && <p className="ask-details">{details}</p>}
        <div className="button-grid">
          <button
            type="button"
            className={request.danger ? "danger-button" : "primary-button"}
            onClick={() => answerDialog(request, true)}
          >
            {request.confirmLabel}
          </button>
          <button
            ref={back}
            data-autofocus
            type="button"
            className="secondary-button"
            onClick={cancel}
          >
            تراجع
          </button>
        </div>
      </div>
    </AskLayer>
  );
}

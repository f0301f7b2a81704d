import { useEffect, useRef, useState } from "react";
import { ASK_TITLE_ID, AskLayer } from "./AskLayer";
import { answerDialog, type PickRequest } from "./dialogQueue";

export function PickDialog({ request }: { request: PickRequest }) {
  const [chosen, setChosen] = useState<ReadonlySet<number>>(() => new Set());
  const firstOption = useRef<HTMLButtonElement>(null);

  useEffect(() => firstOption.current?.focus(), []);

  const toggle = (index: number) =>
    setChosen((current) => {
      const next = new Set(current);
      if (!next.delete(index)) next.add(index);
      return next;
    });
  const confirm = () =>
    answerDialog(
      request,
      [...chosen].sort((a, b) => a - b),
    );
  const cancel = () => answerDialog(request, null);

  return (
    <AskLayer role="dialog" onCancel={cancel}>
      <div className="modal-panel ask-panel pick-panel">
        <div className="modal-head">
          <strong id={ASK_TITLE_ID}>{request.title}</strong>
        </div>
        <div className="pick-options">
          {request.options.map((option, index) => {
            const on = chosen.has(index);
            return (
              <button
                key={index}
                ref={index === 0 ? firstOption : undefined}
                type="button"
                className={on ? "on" : undefined}
                aria-pressed={on}
                onClick={() => toggle(index)}
              >
                <strong>{option.label}</strong>
                {option.hint && <small>{option.hint}</small>}
              </button>
            );
          })}
        </div>
        <div className="button-grid">
          <button type="button" className="primary-button" onClick={confirm}>
            {chosen.size > 0 ? request.confirmLabel : request.noneLabel}
          </button>
          <button type="button" className="secondary-button" onClick={cancel}>
            إلغاء
          </button>
        </div>
      </div>
    </AskLayer>
  );
}

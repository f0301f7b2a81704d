import { type FormEvent, useEffect, useRef, useState } from "react";
import { ASK_TITLE_ID, AskLayer, splitMessage } from "./AskLayer";
import { answerDialog, type TextRequest } from "./dialogQueue";

export function TextDialog({ request }: { request: TextRequest }) {
  const [text, setText] = useState(request.defaultValue);
  const input = useRef<HTMLInputElement>(null);
  const { title, details } = splitMessage(request.message);

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    answerDialog(request, text);
  };
  const cancel = () => answerDialog(request, null);

  return (
    <AskLayer role="dialog" onCancel={cancel}>
      <form className="modal-panel ask-panel" onSubmit={submit}>
        <div className="modal-head">
          <strong id={ASK_TITLE_ID}>{title}</strong>
        </div>
        {details && <pre className="ask-details">{details}</pre>}
        <input
          ref={input}
          dir="auto"
          inputMode={request.inputMode}
          aria-labelledby={ASK_TITLE_ID}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        <div className="button-grid">
          <button type="submit" className="primary-button">
            موافق
          </button>
          <button type="button" className="secondary-button" onClick={cancel}>
            إلغاء
          </button>
        </div>
      </form>
    </AskLayer>
  );
}

// The table's order: what the kitchen already has, the draft being built, and the send area.
import { formatMoney } from "../format/format";
import { roundPieces } from "../../domain/measuredUnits";
import { draftTotal, type Draft, type DraftLine } from "./waiterDraft";
import { ClampedName } from "../ui/ClampedName";
import { extrasText, kitchenItemText, quantityText } from "./waiterText";
import type { TableOrder } from "./waiterTypes";

interface OrderPanelProps {
  tableNo: number;
  order: TableOrder | null;
  draft: Draft;
  sending: boolean;
  error: string;
  failedOnce: boolean;
  /** Why the lines cannot go as they are. */
  stopped: string;
  /** They wait for the waiter's word. */
  decide: boolean;
  onDecide(send: boolean): void;
  onStep(line: DraftLine, delta: -1 | 1): void;
  onNote(line: DraftLine): void;
  onSend(): void;
}

function sendLabel(sending: boolean, failedOnce: boolean, pieces: number): string {
  if (sending) return "يُرسَل…";
  if (failedOnce) return "أعد الإرسال";
  return pieces > 0 ? `أرسل إلى المطبخ (${pieces})` : "أرسل إلى المطبخ";
}

export function OrderPanel(props: OrderPanelProps) {
  const { tableNo, order, draft, sending, error, failedOnce, stopped, decide } = props;
  const inKitchen = order?.items ?? [];
  const held = draft.unsent?.lines ?? [];
  const all = [...held, ...draft.lines];
  const total = (order?.total ?? 0) + draftTotal(all);
  return (
    <section className="wtr-order" aria-label={`طلب طاولة ${tableNo}`}>
      {inKitchen.length > 0 && (
        <div className="wtr-block">
          <h2>في المطبخ</h2>
          <ul className="wtr-lines">
            {inKitchen.map(kitchenItemText).map((item, index) => (
              <li key={index} className="wtr-line">
                <span className="wtr-qty">{item.qty}</span>
                <span className="wtr-line-text">
                  <ClampedName as="strong" text={item.name} />
                  {item.extras && <small>{item.extras}</small>}
                  {item.notes && <mark className="wtr-note">{item.notes}</mark>}
                </span>
              </li>
            ))}
          </ul>
        </div>
      )}
      <div className="wtr-block">
        <h2>{decide ? "لم تُرسل" : inKitchen.length > 0 ? "إضافة جديدة" : "الطلب"}</h2>
        {stopped && (
          <p className="wtr-stopped" role="alert">
            {stopped}
          </p>
        )}
        {decide && (
          <div className="wtr-decide">
            <button type="button" className="wtr-ghost" onClick={() => props.onDecide(true)}>
              {`أرسلها لطاولة ${tableNo} الآن`}
            </button>
            <button type="button" className="wtr-ghost" onClick={() => props.onDecide(false)}>
              احذفها
            </button>
          </div>
        )}
        {all.length === 0 ? (
          <p className="wtr-hint">اضغط صنفًا من القائمة لإضافته</p>
        ) : (
          <ul className="wtr-lines">
            {held.map((line) => (
              // A round whose send got no answer goes again exactly as it was: it cannot change.
              <li key={`held:${line.key}`} className="wtr-line wtr-line-held">
                <span className="wtr-qty">{quantityText(line.qty, line.unit)}</span>
                <LineText line={line} />
              </li>
            ))}
            {draft.lines.map((line) => (
              <li key={line.key} className="wtr-line">
                <LineText line={line} />
                <button
                  type="button"
                  className="wtr-ghost"
                  aria-label={`ملاحظة للمطبخ: ${line.name}`}
                  onClick={() => props.onNote(line)}
                >
                  ملاحظة
                </button>
                <span className="wtr-stepper">
                  <button
                    type="button"
                    aria-label={`إنقاص ${line.name}`}
                    onClick={() => props.onStep(line, -1)}
                  >
                    −
                  </button>
                  <span className="wtr-qty">{quantityText(line.qty, line.unit)}</span>
                  <button
                    type="button"
                    aria-label={`زيادة ${line.name}`}
                    onClick={() => props.onStep(line, 1)}
                  >
                    +
                  </button>
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="wtr-send">
        <div className="wtr-total">
          <span>المجموع</span>
          <strong>{formatMoney(total)}</strong>
        </div>
        {error && error !== stopped && (
          <p className="wtr-error" role="alert">
            {error}
          </p>
        )}
        <button
          type="button"
          className="wtr-primary"
          disabled={sending || all.length === 0 || stopped !== ""}
          onClick={props.onSend}
        >
          {sendLabel(sending, failedOnce, roundPieces(all))}
        </button>
        <small className="wtr-hint">الدفع عند الكاشير</small>
      </div>
    </section>
  );
}

function LineText({ line }: { line: DraftLine }) {
  return (
    <span className="wtr-line-text">
      <ClampedName as="strong" text={line.name} />
      {line.modifier_names.length > 0 && <small>{extrasText(line.modifier_names)}</small>}
      {line.note && <mark className="wtr-note">{line.note}</mark>}
    </span>
  );
}

// One waiting ticket on the kitchen display. Memoised: a list that arrives every few seconds
// redraws only the cards whose ticket, key hint, age or flash changed. A card is given its key
// hint, not its place, so a ticket leaving the head of the board redraws the first nine at most.
import { memo } from "react";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenMark } from "./kitchenClient";
import { waitedText } from "../format/waitedText";
import { ClampedName } from "../ui/ClampedName";
import { ageLevel, quantityText, ticketTag } from "./kitchenCards";

interface TicketCardProps {
  ticket: KitchenTicket;
  /** The number key that marks it (1 to 9), or none past the ninth card. */
  hint: number | null;
  minutes: number;
  fresh: boolean;
  onMark(key: string, status: KitchenMark): void;
}

export const TicketCard = memo(function TicketCard({
  ticket,
  hint,
  minutes,
  fresh,
  onMark,
}: TicketCardProps) {
  const tag = ticketTag(ticket);
  const type = ticket.table_no != null ? "dine_in" : (ticket.order_type ?? "none");
  return (
    <div className="kds-slot">
      <article
        className={`kds-card kds-type-${type}${fresh ? " kds-fresh" : ""}`}
        aria-label={`طلب ${ticket.order_no ?? "—"}`}
      >
        <header className="kds-card-head">
          <span className="kds-order">
            طلب <b>{ticket.order_no ?? "—"}</b>
          </span>
          {tag && <span className="kds-tag">{tag}</span>}
          {(ticket.round ?? 0) > 1 && <span className="kds-tag">إضافة</span>}
          {ticket.amended && <span className="kds-tag kds-tag-amended">تعديل</span>}
          <span className={`kds-age kds-age-${ageLevel(minutes)}`}>{waitedText(minutes)}</span>
        </header>
        <ul className="kds-items">
          {ticket.items.map((item, index) => (
            <li key={index}>
              <span className="kds-qty">{quantityText(item)}</span>
              <ClampedName className="kds-name" text={item.name} />
              {item.modifiers.length > 0 && (
                <span className="kds-mods">{item.modifiers.map((m) => `+ ${m}`).join("   ")}</span>
              )}
              {item.note && <mark className="kds-item-note">{item.note}</mark>}
            </li>
          ))}
        </ul>
        <button type="button" className="kds-done" onClick={() => onMark(ticket.key, "ready")}>
          جاهز{hint !== null && <kbd>{hint}</kbd>}
        </button>
      </article>
    </div>
  );
});

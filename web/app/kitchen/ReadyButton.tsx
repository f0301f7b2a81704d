// One ready ticket in the footer, sent back to the kitchen by a tap. Memoised like the cards: the
// footer holds every ticket marked in the last minutes, and a list redraws only what changed.
import { memo } from "react";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenMark } from "./kitchenClient";

interface ReadyButtonProps {
  ticket: KitchenTicket;
  onMark(key: string, status: KitchenMark): void;
}

export const ReadyButton = memo(function ReadyButton({ ticket, onMark }: ReadyButtonProps) {
  const number = ticket.order_no ?? "—";
  return (
    <button
      type="button"
      title="أعده إلى المطبخ"
      aria-label={`أعد طلب ${number} إلى المطبخ`}
      onClick={() => onMark(ticket.key, "new")}
    >
      {number} ↶
    </button>
  );
});

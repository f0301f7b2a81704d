// The tickets marked ready, the most recent first, each a button that sends it back. Memoised: in
// a rush it holds hundreds of buttons, walked again only when the ready tickets change.
import { memo } from "react";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenMark } from "./kitchenClient";
import { ReadyButton } from "./ReadyButton";

interface ReadyFooterProps {
  ready: readonly KitchenTicket[];
  onMark(key: string, status: KitchenMark): void;
}

export const ReadyFooter = memo(function ReadyFooter({ ready, onMark }: ReadyFooterProps) {
  if (ready.length === 0) return null;
  return (
    <footer className="kds-ready" aria-label="جاهز للتسليم">
      <span className="kds-ready-label">جاهز</span>
      {ready.map((ticket) => (
        <ReadyButton key={ticket.key} ticket={ticket} onMark={onMark} />
      ))}
      <span className="kds-note">اضغط رقمًا لإعادته إلى المطبخ</span>
    </footer>
  );
});

// The waiting cards. Memoised: a list that changes only the ready footer, a tick of the clock
// within the minute or the bar's state draws no card and walks none of them.
import { memo } from "react";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenMark } from "./kitchenClient";
import { ageMinutes } from "./kitchenCards";
import { TicketCard } from "./TicketCard";

interface TicketGridProps {
  waiting: readonly KitchenTicket[];
  /** How many of them are drawn yet (the board opens a few cards a frame). */
  drawn: number;
  now: number;
  fresh: ReadonlyMap<string, number>;
  onMark(key: string, status: KitchenMark): void;
}

export const TicketGrid = memo(function TicketGrid({
  waiting,
  drawn,
  now,
  fresh,
  onMark,
}: TicketGridProps) {
  return (
    <section className="kds-grid" aria-label="الطلبات بالانتظار">
      {waiting.slice(0, drawn).map((ticket, index) => (
        <TicketCard
          key={ticket.key}
          ticket={ticket}
          hint={index < 9 ? index + 1 : null}
          minutes={ageMinutes(ticket.created_at, now)}
          fresh={fresh.has(ticket.key)}
          onMark={onMark}
        />
      ))}
    </section>
  );
});

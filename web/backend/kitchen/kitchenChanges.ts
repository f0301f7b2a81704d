/**
 * The kitchen's list for a device that polls it: the whole list the first time, then only the
 * tickets changed since the mark of its last answer, with the list's bounds so the device drops
 * what has left the list (cancelled, of an earlier day, ready for too long) as a full read would.
 */
import { listSince, type ChangeLogSpec } from "../../storage/changeLog";
import type { DbHandle } from "../../storage/dbHandle.types";
import { kitchenListBounds, LISTED_TICKETS, READY_MINUTES } from "./kitchenBoard";
import { ticketFromRow, type KitchenTicket, type KitchenTicketRow } from "./kitchenRows";

export const KITCHEN_CHANGES: ChangeLogSpec = {
  log: "dafrel_kitchen_changes",
  table: "kitchen_tickets",
  key: "order_key",
};

export interface KitchenChanges {
  mark: string;
  /** True: `tickets` is the whole list; false: the tickets changed since the mark, listed or not. */
  full: boolean;
  day_start: string;
  ready_after: string;
  tickets: KitchenTicket[];
}

const CHANGED_TICKETS = `SELECT t.* FROM temp.${KITCHEN_CHANGES.log} c
     JOIN kitchen_tickets t ON t.order_key = c.key
     WHERE c.seq > ? AND t.created_at >= ?
     ORDER BY t.created_at, t.rowid`;

/** `dayStart`: the shop's day start when the caller has read the settings already. */
export async function kitchenTicketChanges(
  db: DbHandle,
  now: string,
  mark: unknown,
  dayStart?: number,
): Promise<KitchenChanges> {
  const bounds = await kitchenListBounds(db, now, READY_MINUTES, dayStart);
  const list = await listSince(db, KITCHEN_CHANGES, mark, {
    whole: () => db.all<KitchenTicketRow>(LISTED_TICKETS, [bounds.day_start, bounds.ready_after]),
    changed: (after) => db.all<KitchenTicketRow>(CHANGED_TICKETS, [after, bounds.day_start]),
  });
  return { mark: list.mark, full: list.full, ...bounds, tickets: list.items.map(ticketFromRow) };
}

/** What the kitchen display lists, and the kitchen marking a ticket ready or back to waiting. */
import { businessDayStart } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { ticketFromRow, type KitchenTicket, type KitchenTicketRow } from "./kitchenRows";

export const READY_MINUTES = 10;

async function readTicket(db: DbHandle, key: string): Promise<KitchenTicketRow | null> {
  const [row] = await db.all<KitchenTicketRow>(
    "SELECT * FROM kitchen_tickets WHERE order_key = ?",
    [key],
  );
  return row ?? null;
}

export async function setTicketStatus(
  db: DbHandle,
  key: string,
  status: "new" | "ready",
  now: string,
): Promise<KitchenTicket> {
  const [changed] = await db.all<KitchenTicketRow>(
    "UPDATE kitchen_tickets SET status = ?, updated_at = ? WHERE order_key = ? AND status != 'cancelled' RETURNING *",
    [status, now, key],
  );
  if (changed) return ticketFromRow(changed);
  if (!(await readTicket(db, key))) {
    throw new DomainError("NOT_FOUND", "الطلب غير موجود في المطبخ");
  }
  throw new DomainError("CANCELLED", "هذا الطلب أُلغي");
}

/**
 * The bounds of the kitchen's list at `now`: the business day's start and the ready tickets'
 * cut-off. `dayStart`: the shop's day start when the caller has read the settings already.
 */
export async function kitchenListBounds(
  db: DbHandle,
  now: string,
  readyMinutes = READY_MINUTES,
  dayStart?: number,
): Promise<{ day_start: string; ready_after: string }> {
  return {
    day_start: businessDayStart(now, dayStart ?? (await readDayStartMinute(db))),
    ready_after: new Date(Date.parse(now) - readyMinutes * 60_000).toISOString(),
  };
}

export const LISTED_TICKETS = `SELECT * FROM kitchen_tickets
     WHERE created_at >= ? AND (status = 'new' OR (status = 'ready' AND updated_at >= ?))
     ORDER BY created_at, rowid`;

/** Waiting tickets of the business day, and ready ones for a while after they were marked. */
export async function listKitchenTickets(
  db: DbHandle,
  now: string,
  readyMinutes = READY_MINUTES,
  dayStart?: number,
): Promise<KitchenTicket[]> {
  const bounds = await kitchenListBounds(db, now, readyMinutes, dayStart);
  const rows = await db.all<KitchenTicketRow>(LISTED_TICKETS, [
    bounds.day_start,
    bounds.ready_after,
  ]);
  return rows.map(ticketFromRow);
}

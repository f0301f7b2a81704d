/**
 * Making and changing kitchen tickets. Each runs inside the transaction of the sale, round,
 * amendment or void that causes it, so a ticket exists exactly when that change committed; a
 * ticket that already exists, or is missing, is left alone, so replays never duplicate one.
 */
import type { KitchenItem } from "../../domain/kitchen/kitchenItems";
import type { DbHandle } from "../../storage/dbHandle.types";

export interface NewKitchenTicket {
  key: string;
  invoice_id: string;
  order_no: number | null;
  order_type: string | null;
  items: KitchenItem[];
  now: string;
  table_no?: number | null;
  round?: number | null;
}

export async function createKitchenTicket(db: DbHandle, ticket: NewKitchenTicket): Promise<void> {
  await db.run(
    `INSERT INTO kitchen_tickets (order_key, invoice_id, order_no, order_type, items_json, status, amended, table_no, round, created_at, updated_at)
     VALUES (?, ?, ?, ?, ?, 'new', 0, ?, ?, ?, ?) ON CONFLICT(order_key) DO NOTHING`,
    [
      ticket.key,
      ticket.invoice_id,
      ticket.order_no,
      ticket.order_type,
      JSON.stringify(ticket.items),
      ticket.table_no ?? null,
      ticket.round ?? null,
      ticket.now,
      ticket.now,
    ],
  );
}

/** The ticket follows an amended invoice back to the kitchen as new; a cancelled one stays cancelled. */
export async function amendKitchenTicket(
  db: DbHandle,
  key: string,
  invoiceId: string,
  items: KitchenItem[],
  now: string,
): Promise<void> {
  await db.run(
    "UPDATE kitchen_tickets SET invoice_id = ?, items_json = ?, status = 'new', amended = 1, updated_at = ? WHERE order_key = ? AND status != 'cancelled'",
    [invoiceId, JSON.stringify(items), now, key],
  );
}

export async function cancelKitchenTicket(db: DbHandle, key: string, now: string): Promise<void> {
  await db.run(
    "UPDATE kitchen_tickets SET status = 'cancelled', updated_at = ? WHERE order_key = ?",
    [now, key],
  );
}

/** Every live ticket of an invoice id; with a table order's id, the tickets of all its rounds. */
export async function cancelInvoiceTickets(
  db: DbHandle,
  invoiceId: string,
  now: string,
): Promise<void> {
  await db.run(
    "UPDATE kitchen_tickets SET status = 'cancelled', updated_at = ? WHERE invoice_id = ? AND status != 'cancelled'",
    [now, invoiceId],
  );
}

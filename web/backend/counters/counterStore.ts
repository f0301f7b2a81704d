/** Named counters that number invoices, orders, purchases, damages and product codes. */
import type { DbHandle } from "../../storage/dbHandle.types";
import { businessDate } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";
import { firstRow } from "../../storage/query";

/** Raises the counter, made at `startValue` when missing, in one statement, and answers its new value. */
async function raiseCounter(db: DbHandle, name: string, startValue: number): Promise<number> {
  const row = await firstRow<{ value: unknown }>(
    db,
    "INSERT INTO counters (name, value) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET value = value + 1 RETURNING value",
    [name, startValue + 1],
  );
  if (!row) throw new Error(`counter ${name} not raised`);
  return Number(row.value);
}

/** The next value of a counter; a new counter issues 1001 first. */
export function nextCounter(db: DbHandle, name: string): Promise<number> {
  return raiseCounter(db, name, 1000);
}

/** The invoice counter's current value: the last number issued, 1000 before the first. */
export async function currentInvoiceCounter(db: DbHandle): Promise<number> {
  const row = await firstRow<{ value: number }>(db, "SELECT value FROM counters WHERE name = ?", [
    "invoice",
  ]);
  return row ? Number(row.value) : 1000;
}

/**
 * The next daily order number of the business day containing `now`; each day starts at 1.
 * `dayStart`: the shop's day start when the caller has read the settings already.
 */
export async function nextOrderNo(
  db: DbHandle,
  now: Date | string,
  dayStart?: number,
): Promise<number> {
  const day = businessDate(now, dayStart ?? (await readDayStartMinute(db)));
  return raiseCounter(db, `order_no:${day}`, 0);
}

/** Body of the action `incInvCounter`. */
export async function incInvCounter(db: DbHandle): Promise<{ counter: number }> {
  return { counter: await nextCounter(db, "order") };
}

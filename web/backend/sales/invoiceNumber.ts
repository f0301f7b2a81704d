/**
 * Invoice numbers. A replayed sale may keep a number from further up the counter's road, so a
 * number the counter reaches may already be taken: it is skipped, never allowed to fail every
 * later sale on the unique index.
 */
import type { DbHandle } from "../../storage/dbHandle.types";

const COUNTER = "invoice";
const FIRST_NUMBER = 1001;

const RAISE_COUNTER = `INSERT INTO counters (name, value) VALUES (?1, ?2)
  ON CONFLICT(name) DO UPDATE SET value = value + 1
  RETURNING value, EXISTS (SELECT 1 FROM invoices WHERE number = counters.value) AS taken`;

// Walks the unique index from the taken number to the end of its run of taken numbers.
const FIRST_FREE_FROM = `SELECT i.number + 1 AS free FROM invoices i
  WHERE i.number >= ? AND NOT EXISTS (SELECT 1 FROM invoices j WHERE j.number = i.number + 1)
  ORDER BY i.number LIMIT 1`;

export async function numberTaken(db: DbHandle, number: number): Promise<boolean> {
  const rows = await db.all("SELECT 1 AS taken FROM invoices WHERE number = ?", [number]);
  return rows.length > 0;
}

/** The next free number of the `invoice` counter, which is left at the number given. */
export async function nextInvoiceNumber(db: DbHandle): Promise<number> {
  const [raised] = await db.all<{ value: number; taken: number }>(RAISE_COUNTER, [
    COUNTER,
    FIRST_NUMBER,
  ]);
  if (!raised.taken) return raised.value;
  const [{ free }] = await db.all<{ free: number }>(FIRST_FREE_FROM, [raised.value]);
  await db.run("UPDATE counters SET value = ? WHERE name = ?", [free, COUNTER]);
  return free;
}

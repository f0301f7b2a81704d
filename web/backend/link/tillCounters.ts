/** A linked till numbers its invoices and orders in a range of its own. */
import type { DbHandle } from "../../storage/dbHandle.types";

const INVOICE_RANGE = 10_000_000;
const ORDER_RANGE = 1_000_000;

/** Raises the counters to the till's range; a counter already higher is kept. */
export async function seedTillCounters(db: DbHandle, deviceNo: number): Promise<void> {
  const raise = `INSERT INTO counters (name, value) VALUES (?, ?)
    ON CONFLICT(name) DO UPDATE SET value = MAX(value, excluded.value)`;
  await db.transaction(async () => {
    await db.run(raise, ["invoice", deviceNo * INVOICE_RANGE + 1000]);
    await db.run(raise, ["order", deviceNo * ORDER_RANGE]);
  });
}

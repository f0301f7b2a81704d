/** The rows an import reads to match against and writes in a few statements, whatever the count. */
import type { DbHandle } from "../../storage/dbHandle.types";

// One statement carries this many rows as one JSON list; a 20,000-row file takes four.
const ROWS_PER_STATEMENT = 5000;

export async function writeInBatches<T>(
  rows: readonly T[],
  write: (batch: string) => Promise<unknown>,
): Promise<void> {
  for (let at = 0; at < rows.length; at += ROWS_PER_STATEMENT) {
    await write(JSON.stringify(rows.slice(at, at + ROWS_PER_STATEMENT)));
  }
}

export interface CatalogueRow {
  [column: string]: unknown;
  id: string;
  code: string | null;
  name: string;
  extra_json: string;
  has_recipe: number;
}

/**
 * Products on sale that items of an import may meet, oldest first, so a later one with the same
 * key wins the index: those whose trimmed code is among `codes`, and every one when some item
 * is matched by its name (names are compared in a form only the page computes).
 */
export function readCatalogueFor(
  db: DbHandle,
  codes: readonly string[],
  everyName: boolean,
): Promise<CatalogueRow[]> {
  return db.all<CatalogueRow>(
    `SELECT p.id, p.code, p.name, p.extra_json,
       EXISTS (SELECT 1 FROM recipes r WHERE r.product_id = p.id) AS has_recipe
     FROM products p
     WHERE p.archived = 0 AND (?2 = 1
       OR p.code IN (SELECT value FROM json_each(?1))
       OR (p.code <> trim(p.code) AND trim(p.code) IN (SELECT value FROM json_each(?1))))
     ORDER BY p.created_at, p.rowid`,
    [JSON.stringify(codes), everyName ? 1 : 0],
  );
}

export interface NewProductRow {
  id: string;
  code: string | null;
  name: string;
  category: string | null;
  unit: string;
  price_minor: number;
  cost_minor: number;
  qty_milli: number;
}

export async function insertProducts(
  db: DbHandle,
  rows: readonly NewProductRow[],
  trackStock: boolean,
  userId: string,
  now: string,
): Promise<void> {
  await writeInBatches(rows, (batch) =>
    db.run(
      `INSERT INTO products (id, code, name, category, unit, price_minor, cost_minor, qty_milli,
         min_qty_milli, track_stock, created_at, extra_json)
       SELECT p.value ->> 'id', p.value ->> 'code', p.value ->> 'name', p.value ->> 'category',
         p.value ->> 'unit', p.value ->> 'price_minor', p.value ->> 'cost_minor', p.value ->> 'qty_milli',
         0, ?2, ?3, '{}'
       FROM json_each(?1) p ORDER BY p.key`,
      [batch, trackStock ? 1 : 0, now],
    ),
  );
  const opening = rows.filter((row) => row.qty_milli !== 0);
  await writeInBatches(opening, (batch) =>
    db.run(
      `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
       SELECT m.value ->> 'id', m.value ->> 'qty_milli', 'opening', NULL, NULL, ?2, ?3
       FROM json_each(?1) m ORDER BY m.key`,
      [batch, userId, now],
    ),
  );
}

export interface PriceUpdate {
  id: string;
  price_minor?: number;
  cost_minor?: number;
}

/** Sets the prices each update names; a price it leaves out stays as stored. */
export async function updatePrices(db: DbHandle, updates: readonly PriceUpdate[]): Promise<void> {
  await writeInBatches(updates, (batch) =>
    db.run(
      `UPDATE products SET
         price_minor = coalesce(u.value ->> 'price_minor', products.price_minor),
         cost_minor = coalesce(u.value ->> 'cost_minor', products.cost_minor)
       FROM json_each(?1) u WHERE products.id = u.value ->> 'id'`,
      [batch],
    ),
  );
}

export interface ClientIndexRow {
  [column: string]: unknown;
  name: string;
  phone: string | null;
}

/** Customers not archived, suppliers left out, oldest first. */
export function readCustomerBook(db: DbHandle): Promise<ClientIndexRow[]> {
  return db.all<ClientIndexRow>(
    `SELECT name, phone FROM clients
     WHERE archived = 0 AND NOT CASE WHEN json_valid(extra_json)
       THEN coalesce(extra_json ->> 'type' = 'supplier', 0) ELSE 0 END
     ORDER BY created_at, rowid`,
  );
}

export interface NewClientRow {
  id: string;
  name: string;
  phone: string | null;
  /** The opening balance in hundredths; positive when the customer owes the shop. */
  balance_minor: number;
}

export const OPENING_DEBT_NOTE = "رصيد افتتاحي من البرنامج السابق";
export const OPENING_CREDIT_NOTE = "رصيد له من البرنامج السابق";

export async function insertClients(
  db: DbHandle,
  rows: readonly NewClientRow[],
  userId: string,
  now: string,
): Promise<void> {
  await writeInBatches(rows, (batch) =>
    db.run(
      `INSERT INTO clients (id, name, phone, created_at, extra_json)
       SELECT c.value ->> 'id', c.value ->> 'name', c.value ->> 'phone', ?2, '{"type":"client"}'
       FROM json_each(?1) c ORDER BY c.key`,
      [batch, now],
    ),
  );
  const opening = rows.filter((row) => row.balance_minor !== 0);
  await writeInBatches(opening, (batch) =>
    db.run(
      `INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at)
       SELECT d.value ->> 'id',
         CASE WHEN d.value ->> 'balance_minor' > 0 THEN 'debt' ELSE 'payment' END,
         d.value ->> 'balance_minor', NULL,
         CASE WHEN d.value ->> 'balance_minor' > 0 THEN ?2 ELSE ?3 END, ?4, ?5
       FROM json_each(?1) d ORDER BY d.key`,
      [batch, OPENING_DEBT_NOTE, OPENING_CREDIT_NOTE, userId, now],
    ),
  );
}

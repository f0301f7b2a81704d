/** The rows an import reads to match against and writes in a few statements, whatever the count. */
import { nameKey } from "../../domain/sheets/matchKeys";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { MatchKeySpec } from "../../storage/matchKeyTable";
import { packedRows } from "../../storage/query";
import {
  PRODUCT_RECORD_SELECT,
  productForUi,
  type ProductRecord,
  type ProductRow,
} from "../products/productRecords";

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

/**
 * Products on sale whose trimmed code is among `codes`, oldest first, so a later one with the
 * same code wins the index.
 */
export async function readCodedProducts(
  db: DbHandle,
  codes: readonly string[],
): Promise<ProductRecord[]> {
  const rows = await db.all<ProductRow>(
    `${PRODUCT_RECORD_SELECT}
     WHERE p.archived = 0 AND (p.code IN (SELECT value FROM json_each(?1))
       OR (p.code <> trim(p.code) AND trim(p.code) IN (SELECT value FROM json_each(?1))))
     ORDER BY p.created_at, p.rowid`,
    [JSON.stringify(codes)],
  );
  return rows.map(productForUi);
}

/** The names of the products on sale in their comparison form, which only the page computes. */
export const PRODUCT_NAME_KEYS: MatchKeySpec<{ id: string; name: string }> = {
  keys: "dafrel_product_name_keys",
  columns: ["name_key"],
  changes: "dafrel_changed_product_names",
  table: "products",
  watched: ["name", "archived"],
  selectAll: "SELECT id, name FROM products WHERE archived = 0",
  selectChanged:
    "SELECT id, name FROM products WHERE archived = 0 AND id IN (SELECT value FROM json_each(?1))",
  keysOf: (row) => ({ name_key: nameKey(row.name) }),
};

/**
 * Products on sale whose name has one of `keys` as its comparison form, oldest first, so a later
 * one with the same name wins the index. The keys must be brought up to date first.
 */
export async function readNamedProducts(
  db: DbHandle,
  keys: readonly string[],
): Promise<ProductRecord[]> {
  const rows = await db.all<ProductRow>(
    `${PRODUCT_RECORD_SELECT}
     WHERE p.archived = 0 AND p.id IN (SELECT id FROM temp.${PRODUCT_NAME_KEYS.keys}
       WHERE name_key IN (SELECT value FROM json_each(?1)))
     ORDER BY p.created_at, p.rowid`,
    [JSON.stringify(keys)],
  );
  return rows.map(productForUi);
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

/**
 * Customers not archived, suppliers left out, packed in one text: a file moved in slices reads
 * them again for each slice. Their order does not matter to the matching.
 */
export function readCustomerBook(db: DbHandle): Promise<ClientIndexRow[]> {
  return packedRows<ClientIndexRow>(
    db,
    `SELECT name, phone FROM clients
     WHERE archived = 0 AND NOT CASE WHEN json_valid(extra_json)
       THEN coalesce(extra_json ->> 'type' = 'supplier', 0) ELSE 0 END`,
    [],
    ["name", "phone"],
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

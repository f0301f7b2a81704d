/** The import's own multi-row writes: invoices, their lines, debt movements and the counter. */
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeInBatches } from "./importStore";
import type { LegacyInvoiceRow, LegacyLineRow } from "./legacyInvoices";

const INSERT_INVOICES = `INSERT INTO invoices (id, number, status, payment, client_id, sub_total_minor,
    discount_minor, vat_rate_pct, vat_minor, rounding_step_minor, rounding_minor, total_minor,
    profit_minor, notes, created_by, created_at, voided_at, voided_by, void_reason, extra_json)
  SELECT i.value ->> 'id', i.value ->> 'number', i.value ->> 'status', i.value ->> 'payment',
    i.value ->> 'client_id', i.value ->> 'sub_total_minor', i.value ->> 'discount_minor',
    i.value ->> 'vat_rate_pct', i.value ->> 'vat_minor', i.value ->> 'rounding_step_minor',
    i.value ->> 'rounding_minor', i.value ->> 'total_minor', i.value ->> 'profit_minor',
    i.value ->> 'notes', ?2, i.value ->> 'created_at', i.value ->> 'voided_at',
    CASE WHEN i.value ->> 'status' = 'void' THEN ?2 END, i.value ->> 'void_reason',
    i.value ->> 'extra_json'
  FROM json_each(?1) i ORDER BY i.key`;

const INSERT_LINES = `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit,
    modifiers_json, qty_milli, returned_qty_milli, unit_price_minor, unit_cost_minor)
  SELECT l.value ->> 'id', l.value ->> 'invoice_id', l.value ->> 'position', l.value ->> 'product_id',
    l.value ->> 'name', l.value ->> 'code', l.value ->> 'unit', l.value ->> 'modifiers_json',
    l.value ->> 'qty_milli', l.value ->> 'returned_qty_milli', l.value ->> 'unit_price_minor',
    l.value ->> 'unit_cost_minor'
  FROM json_each(?1) l ORDER BY l.key`;

export async function insertLegacyInvoices(
  db: DbHandle,
  invoices: readonly LegacyInvoiceRow[],
  lines: readonly LegacyLineRow[],
  userId: string,
): Promise<void> {
  await writeInBatches(invoices, (batch) => db.run(INSERT_INVOICES, [batch, userId]));
  await writeInBatches(lines, (batch) => db.run(INSERT_LINES, [batch]));
}

/** The invoice counter after the imported numbers, never lowered. */
export async function raiseInvoiceCounter(db: DbHandle, lastNumber: number): Promise<void> {
  await db.run(
    `INSERT INTO counters (name, value) VALUES ('invoice', ?1)
     ON CONFLICT(name) DO UPDATE SET value = max(value, excluded.value)`,
    [lastNumber],
  );
}

export interface LegacyDebtRow {
  client_id: string;
  type: "debt" | "payment";
  amount_minor: number;
  note: string;
  due_date: string | null;
  created_at: string;
}

export async function insertLegacyDebts(
  db: DbHandle,
  rows: readonly LegacyDebtRow[],
  userId: string,
): Promise<void> {
  await writeInBatches(rows, (batch) =>
    db.run(
      `INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at, due_date)
       SELECT d.value ->> 'client_id', d.value ->> 'type', d.value ->> 'amount_minor', NULL,
         d.value ->> 'note', ?2, d.value ->> 'created_at', d.value ->> 'due_date'
       FROM json_each(?1) d ORDER BY d.key`,
      [batch, userId],
    ),
  );
}

/** Ids of a table's rows, to tell which references of the file point at something. */
export async function idsOf(db: DbHandle, table: "clients" | "products"): Promise<Set<string>> {
  const rows = await db.all<{ id: string }>(`SELECT id FROM ${table}`);
  return new Set(rows.map((row) => row.id));
}

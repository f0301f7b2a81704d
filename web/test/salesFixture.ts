// Rows written straight with SQL for tests of the readers: invoices as a sale would leave them,
// products, users and debt movements.
import { amountMinor } from "../domain/money";
import type { DbHandle } from "../storage/dbHandle.types";

export interface FixtureLine {
  id?: string;
  product_id?: string | null;
  name?: string;
  code?: string | null;
  unit?: string | null;
  modifiers?: unknown[];
  qty_milli: number;
  returned_qty_milli?: number;
  unit_price_minor: number;
  unit_cost_minor?: number;
}

export interface FixtureInvoice {
  id: string;
  number: number;
  created_at: string;
  lines: FixtureLine[];
  payment?: "cash" | "card" | "wallet" | "debt";
  client_id?: string | null;
  created_by?: string;
  discount_minor?: number;
  vat_rate_pct?: number;
  vat_minor?: number;
  rounding_step_minor?: number;
  rounding_minor?: number;
  notes?: string | null;
  extra?: Record<string, unknown>;
}

export async function insertInvoice(db: DbHandle, invoice: FixtureInvoice): Promise<void> {
  const subTotal = invoice.lines.reduce(
    (sum, line) => sum + amountMinor(line.qty_milli, line.unit_price_minor),
    0,
  );
  const cost = invoice.lines.reduce(
    (sum, line) => sum + amountMinor(line.qty_milli, line.unit_cost_minor ?? 0),
    0,
  );
  const discount = invoice.discount_minor ?? 0;
  const vat = invoice.vat_minor ?? 0;
  const rounding = invoice.rounding_minor ?? 0;
  await db.run(
    `INSERT INTO invoices (id, number, status, payment, client_id, sub_total_minor, discount_minor, vat_rate_pct,
       vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, notes, created_by, created_at, extra_json)
     VALUES (?, ?, 'posted', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [
      invoice.id,
      invoice.number,
      invoice.payment ?? "cash",
      invoice.client_id ?? null,
      subTotal,
      discount,
      invoice.vat_rate_pct ?? 0,
      vat,
      invoice.rounding_step_minor ?? 0,
      rounding,
      subTotal - discount + vat + rounding,
      subTotal - discount - cost + rounding,
      invoice.notes ?? null,
      invoice.created_by ?? "U1",
      invoice.created_at,
      JSON.stringify(invoice.extra ?? {}),
    ],
  );
  for (const [position, line] of invoice.lines.entries()) {
    await db.run(
      `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, modifiers_json, qty_milli,
         returned_qty_milli, unit_price_minor, unit_cost_minor, code, unit)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [
        line.id ?? `${invoice.id}/L${position}`,
        invoice.id,
        position,
        line.product_id ?? null,
        line.name ?? "صنف",
        JSON.stringify(line.modifiers ?? []),
        line.qty_milli,
        line.returned_qty_milli ?? 0,
        line.unit_price_minor,
        line.unit_cost_minor ?? 0,
        line.code ?? null,
        line.unit ?? null,
      ],
    );
  }
}

export async function voidInvoice(
  db: DbHandle,
  id: string,
  at: string,
  reason: string,
): Promise<void> {
  await db.run(
    "UPDATE invoices SET status = 'void', voided_at = ?, voided_by = 'U1', void_reason = ? WHERE id = ?",
    [at, reason, id],
  );
}

export interface FixtureProduct {
  id: string;
  name: string;
  price_minor: number;
  archived?: boolean;
  extra?: Record<string, unknown>;
}

export async function insertProduct(db: DbHandle, product: FixtureProduct): Promise<void> {
  await db.run(
    "INSERT INTO products (id, name, price_minor, created_at, extra_json, archived) VALUES (?, ?, ?, ?, ?, ?)",
    [
      product.id,
      product.name,
      product.price_minor,
      "2026-01-01T00:00:00.000Z",
      JSON.stringify(product.extra ?? {}),
      product.archived ? 1 : 0,
    ],
  );
}

export async function insertUser(db: DbHandle, id: string, name: string): Promise<void> {
  await db.run(
    "INSERT INTO users (id, name, role, pin_salt, pin_hash, created_at) VALUES (?, ?, 'cashier', 'salt', 'hash', ?)",
    [id, name, "2026-01-01T00:00:00.000Z"],
  );
}

export async function insertClientRow(
  db: DbHandle,
  id: string,
  name: string,
  createdAt = "2026-01-01T00:00:00.000Z",
): Promise<void> {
  await db.run("INSERT INTO clients (id, name, phone, created_at) VALUES (?, ?, NULL, ?)", [
    id,
    name,
    createdAt,
  ]);
}

/** A debt movement as sales and voids write it (those writers are not the clients' actions). */
export async function insertDebtRow(
  db: DbHandle,
  row: {
    client_id: string;
    type: "debt" | "payment" | "reversal";
    amount_minor: number;
    invoice_id?: string;
    created_at: string;
  },
): Promise<void> {
  await db.run(
    "INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at) VALUES (?, ?, ?, ?, NULL, 'U1', ?)",
    [row.client_id, row.type, row.amount_minor, row.invoice_id ?? null, row.created_at],
  );
}

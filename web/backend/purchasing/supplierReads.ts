/** What the supplier panels list: the suppliers with their figures, supplied products, damages. */
import { amountMinor, fromMilli, fromMinor } from "../../domain/money";
import { foldSuppliedProducts, type SuppliedLine } from "../../domain/purchasing/suppliedProducts";
import type { DbHandle } from "../../storage/dbHandle.types";
import { IS_SUPPLIER, requireSupplier } from "./supplierAccount";

const SUPPLIED_LINES = `SELECT l.product_id, pr.name, pr.unit, l.qty_milli, l.unit_cost_minor, p.created_at,
    pr.qty_milli AS stock_milli, pr.min_qty_milli, pr.track_stock
  FROM purchases p
  JOIN purchase_lines l ON l.purchase_id = p.id
  JOIN products pr ON pr.id = l.product_id AND pr.archived = 0
  WHERE p.supplier_id = ? AND p.status = 'posted'
  ORDER BY p.created_at, p.number, l.position`;

export async function suppliedProducts(db: DbHandle, supplierId: unknown) {
  const supplier = await requireSupplier(db, supplierId);
  const lines = await db.all<SuppliedLine & { [column: string]: unknown }>(SUPPLIED_LINES, [
    supplier.id,
  ]);
  return foldSuppliedProducts(
    lines.map((line) => ({ ...line, track_stock: Boolean(line.track_stock) })),
  ).map((p) => ({
    product_id: p.product_id,
    name: p.name,
    unit: p.unit,
    last_cost: fromMinor(p.last_cost_minor),
    last_at: p.last_at,
    times: p.times,
    total_qty: fromMilli(p.total_qty_milli),
    qty: fromMilli(p.qty_milli),
    min_qty: fromMilli(p.min_qty_milli),
    track_stock: p.track_stock,
  }));
}

const SUMMARY = `SELECT c.id AS supplier_id,
    (SELECT COALESCE(SUM(t.amount_minor), 0) FROM supplier_txns t WHERE t.supplier_id = c.id) AS balance,
    (SELECT COALESCE(SUM(d.total_minor), 0) FROM damages d WHERE d.supplier_id = c.id AND d.status = 'posted') AS damage,
    (SELECT MAX(p.created_at) FROM purchases p WHERE p.supplier_id = c.id AND p.status = 'posted') AS last_purchase_at,
    (SELECT COUNT(*) FROM purchases p WHERE p.supplier_id = c.id AND p.status = 'posted') AS purchases
  FROM clients c WHERE c.archived = 0 AND ${IS_SUPPLIER}
  ORDER BY c.created_at, c.rowid`;

export async function suppliersSummary(db: DbHandle) {
  const rows = await db.all<{
    supplier_id: string;
    balance: number;
    damage: number;
    last_purchase_at: string | null;
    purchases: number;
  }>(SUMMARY);
  return rows.map((row) => ({
    ...row,
    balance: fromMinor(row.balance),
    damage: fromMinor(row.damage),
  }));
}

interface DamageRow {
  [column: string]: unknown;
  id: string;
  number: number;
  created_at: string;
  reason: string;
  compensated: number;
  total_minor: number;
  note: string | null;
  by: string | null;
  status: string;
  void_reason: string | null;
}

const DAMAGES = `SELECT d.id, d.number, d.created_at, d.reason, d.compensated, d.total_minor, d.note,
    u.name AS by, d.status, d.void_reason
  FROM damages d LEFT JOIN users u ON u.id = d.created_by
  WHERE d.supplier_id = ? ORDER BY d.created_at DESC, d.number DESC`;

const DAMAGE_LINES = `SELECT l.damage_id, l.name, l.qty_milli, l.unit_cost_minor
  FROM damage_lines l JOIN damages d ON d.id = l.damage_id
  WHERE d.supplier_id = ? ORDER BY l.damage_id, l.position`;

export async function supplierDamages(db: DbHandle, supplierId: unknown) {
  const supplier = await requireSupplier(db, supplierId);
  const records = await db.all<DamageRow>(DAMAGES, [supplier.id]);
  const lines = await db.all<{
    damage_id: string;
    name: string;
    qty_milli: number;
    unit_cost_minor: number;
  }>(DAMAGE_LINES, [supplier.id]);
  const items = new Map<
    string,
    Array<{ name: string; qty: number; price: number; total: number }>
  >();
  for (const line of lines) {
    const list = items.get(line.damage_id) ?? [];
    list.push({
      name: line.name,
      qty: fromMilli(line.qty_milli),
      price: fromMinor(line.unit_cost_minor),
      total: fromMinor(amountMinor(line.qty_milli, line.unit_cost_minor)),
    });
    items.set(line.damage_id, list);
  }
  return records.map((row) => ({
    id: row.id,
    number: row.number,
    date: row.created_at,
    reason: row.reason,
    compensated: Boolean(row.compensated),
    total: fromMinor(row.total_minor),
    note: row.note,
    by: row.by,
    voided: row.status === "void",
    void_reason: row.void_reason,
    items: items.get(row.id) ?? [],
  }));
}

/** A supplier's account over a period, with a running balance and the goods under each row. */
import { fromMilli, fromMinor } from "../../domain/money";
import { damageReasonLabel } from "../../domain/purchasing/damageReasons";
import { amountMinor } from "../../domain/money";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { requireSupplier, type Supplier } from "./supplierAccount";

interface TxnRow {
  [column: string]: unknown;
  id: number;
  type: string;
  amount_minor: number;
  purchase_id: string | null;
  damage_id: string | null;
  note: string | null;
  created_at: string;
  purchase_number: number | null;
  purchase_status: string | null;
  damage_number: number | null;
  damage_status: string | null;
  damage_reason: string | null;
  by: string | null;
}

interface ItemRow {
  [column: string]: unknown;
  doc: string;
  name: string;
  qty_milli: number;
  unit_cost_minor: number;
}

export interface StatementItem {
  name: string;
  qty: number;
  price: number;
  total: number;
  extras: null;
}

export interface SupplierStatementRow {
  id: number;
  date: string;
  kind: string;
  label: string;
  note: string | null;
  purchase_id: string | null;
  damage_id: string | null;
  voided: boolean;
  debit: number;
  credit: number;
  balance: number;
  by: string | null;
  items: StatementItem[];
}

export interface SupplierStatement {
  client: Supplier;
  from: string | null;
  to: string | null;
  opening: number;
  debit: number;
  credit: number;
  closing: number;
  rows: SupplierStatementRow[];
}

const optionalTime = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

const TXNS = `SELECT t.id, t.type, t.amount_minor, t.purchase_id, t.damage_id, t.note, t.created_at,
    p.number AS purchase_number, p.status AS purchase_status,
    d.number AS damage_number, d.status AS damage_status, d.reason AS damage_reason, u.name AS by
  FROM supplier_txns t
  LEFT JOIN purchases p ON p.id = t.purchase_id
  LEFT JOIN damages d ON d.id = t.damage_id
  LEFT JOIN users u ON u.id = t.created_by
  WHERE t.supplier_id = ?1 AND (?2 IS NULL OR t.created_at >= ?2) AND (?3 IS NULL OR t.created_at < ?3)
  ORDER BY t.created_at, t.id`;

// The goods of every purchase and damage row of the statement in one read, whatever their number.
const ITEMS = `SELECT purchase_id AS doc, name, qty_milli, unit_cost_minor, position FROM purchase_lines
    WHERE purchase_id IN (SELECT value FROM json_each(?1))
  UNION ALL
  SELECT damage_id AS doc, name, qty_milli, unit_cost_minor, position FROM damage_lines
    WHERE damage_id IN (SELECT value FROM json_each(?2))
  ORDER BY doc, position`;

function rowLabel(row: TxnRow): string {
  switch (row.type) {
    case "purchase":
      return `توريد ${row.purchase_number}`;
    case "payment":
      return "دفعة";
    case "opening":
      return "رصيد سابق";
    case "damage":
      return `${damageReasonLabel(row.damage_reason)} ${row.damage_number}`;
    default:
      return row.note ?? "إلغاء";
  }
}

function rowVoided(row: TxnRow): boolean {
  if (row.type === "purchase") return row.purchase_status === "void";
  if (row.type === "damage") return row.damage_status === "void";
  return false;
}

/** Goods per document id, for the purchase and damage rows only. */
async function statementItems(
  db: DbHandle,
  rows: readonly TxnRow[],
): Promise<Map<string, StatementItem[]>> {
  const purchases = rows.filter((r) => r.type === "purchase" && r.purchase_id);
  const damages = rows.filter((r) => r.type === "damage" && r.damage_id);
  const items = new Map<string, StatementItem[]>();
  if (purchases.length === 0 && damages.length === 0) return items;
  const lines = await db.all<ItemRow>(ITEMS, [
    purchases.map((r) => r.purchase_id),
    damages.map((r) => r.damage_id),
  ]);
  for (const line of lines) {
    const list = items.get(line.doc) ?? [];
    list.push({
      name: line.name,
      qty: fromMilli(line.qty_milli),
      price: fromMinor(line.unit_cost_minor),
      total: fromMinor(amountMinor(line.qty_milli, line.unit_cost_minor)),
      extras: null,
    });
    items.set(line.doc, list);
  }
  return items;
}

export async function supplierStatement(
  db: DbHandle,
  input: { supplier_id?: unknown; from?: unknown; to?: unknown },
): Promise<SupplierStatement> {
  const client = await requireSupplier(db, input.supplier_id);
  const from = optionalTime(input.from);
  const to = optionalTime(input.to);
  const opening = from
    ? ((
        await firstRow<{ sum: number }>(
          db,
          "SELECT COALESCE(SUM(amount_minor), 0) AS sum FROM supplier_txns WHERE supplier_id = ? AND created_at < ?",
          [client.id, from],
        )
      )?.sum ?? 0)
    : 0;
  const txns = await db.all<TxnRow>(TXNS, [client.id, from, to]);
  const items = await statementItems(db, txns);
  let balance = opening;
  let debit = 0;
  let credit = 0;
  const rows = txns.map((row): SupplierStatementRow => {
    balance += row.amount_minor;
    if (row.amount_minor > 0) debit += row.amount_minor;
    else credit -= row.amount_minor;
    const doc =
      row.type === "purchase" ? row.purchase_id : row.type === "damage" ? row.damage_id : null;
    return {
      id: row.id,
      date: row.created_at,
      kind: row.type,
      label: rowLabel(row),
      note: row.type === "payment" || row.type === "opening" ? row.note : null,
      purchase_id: row.purchase_id,
      damage_id: row.damage_id,
      voided: rowVoided(row),
      debit: fromMinor(Math.max(row.amount_minor, 0)),
      credit: fromMinor(Math.max(-row.amount_minor, 0)),
      balance: fromMinor(balance),
      by: row.by,
      items: (doc && items.get(doc)) || [],
    };
  });
  return {
    client,
    from,
    to,
    opening: fromMinor(opening),
    debit: fromMinor(debit),
    credit: fromMinor(credit),
    closing: fromMinor(balance),
    rows,
  };
}

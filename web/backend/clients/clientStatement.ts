/** A customer's account over a period: running balance, and the goods under each credit sale. */
import { DomainError } from "../../domain/errors";
import { amountMinor, fromMilli, fromMinor } from "../../domain/money";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { modifiersText } from "../printing/receipt/receiptText";
import { readClient } from "./clientStore";

type TxnRow = {
  id: number;
  type: string;
  amount_minor: number;
  invoice_id: string | null;
  note: string | null;
  created_at: string;
  invoice_number: number | null;
  invoice_extra: string | null;
  discount_minor: number | null;
  vat_minor: number | null;
  rounding_minor: number | null;
  by: string | null;
};

type ItemRow = {
  source: "line" | "return";
  invoice_id: string;
  at: string | null;
  name: string;
  modifiers_json: string | null;
  qty_milli: number;
  returned_qty_milli: number;
  unit_price_minor: number | null;
};

/** Minor units and thousandths; null price and total where the Part of a summary or return says so. */
export interface StatementItemMinor {
  name: string;
  qty_milli: number;
  price_minor: number | null;
  total_minor: number | null;
  extras: string | null;
}

export interface ClientStatementRowMinor {
  id: number;
  date: string;
  kind: "payment" | "reversal" | "invoice" | "debt";
  label: string;
  note: string | null;
  invoice_id: string | null;
  invoice_number: number | null;
  amount_minor: number;
  balance_minor: number;
  by: string | null;
  items: StatementItemMinor[];
}

const TXNS = `SELECT t.id, t.type, t.amount_minor, t.invoice_id, t.note, t.created_at,
    i.number AS invoice_number, i.extra_json AS invoice_extra, i.discount_minor, i.vat_minor,
    i.rounding_minor, u.name AS by
  FROM debt_txns t
  LEFT JOIN invoices i ON i.id = t.invoice_id
  LEFT JOIN users u ON u.id = t.created_by
  WHERE t.client_id = ?1 AND (?2 IS NULL OR t.created_at >= ?2) AND (?3 IS NULL OR t.created_at < ?3)
  ORDER BY t.created_at, t.id`;

// The lines of every credit sale and the returns of every reversal of the statement, in one read.
const ITEMS = `SELECT 'line' AS source, l.invoice_id, NULL AS at, l.position AS seq, l.name,
    l.modifiers_json, l.qty_milli, l.returned_qty_milli, l.unit_price_minor
  FROM invoice_lines l WHERE l.invoice_id IN (SELECT value FROM json_each(?1))
  UNION ALL
  SELECT 'return', a.entity_id, a.created_at, a.id, l.name, l.modifiers_json,
    json_extract(a.detail_json, '$.qty_milli'), 0, NULL
  FROM audit_log a JOIN invoice_lines l
    ON l.id = json_extract(a.detail_json, '$.line_id') AND l.invoice_id = a.entity_id
  WHERE a.action = 'return' AND a.entity = 'invoice' AND a.entity_id IN (SELECT value FROM json_each(?2))
  ORDER BY 2, 1, 4`;

function amendsNumber(extraJson: string | null): unknown {
  try {
    const extra = JSON.parse(extraJson ?? "{}") as { amends_number?: unknown };
    return extra?.amends_number;
  } catch {
    return undefined;
  }
}

export function statementRowKind(row: {
  type: string;
  note: string | null;
  invoice_id: string | null;
  invoice_number: number | null;
  invoice_extra?: string | null;
}): { kind: ClientStatementRowMinor["kind"]; label: string } {
  if (row.type === "payment") return { kind: "payment", label: "دفعة" };
  if (row.type === "reversal") {
    const label = row.note || (row.invoice_id ? `إلغاء من فاتورة ${row.invoice_number}` : "إلغاء");
    return { kind: "reversal", label };
  }
  if (row.invoice_id) {
    const amends = amendsNumber(row.invoice_extra ?? null);
    const suffix =
      amends !== undefined && amends !== null && amends !== "" ? ` (تعديل للفاتورة ${amends})` : "";
    return { kind: "invoice", label: `فاتورة ${row.invoice_number}${suffix}` };
  }
  return { kind: "debt", label: "دين" };
}

function extrasOf(modifiersJson: string | null): string | null {
  try {
    return modifiersText(JSON.parse(modifiersJson ?? "[]")) || null;
  } catch {
    return null;
  }
}

const summary = (name: string, totalMinor: number): StatementItemMinor => ({
  name,
  qty_milli: 0,
  price_minor: null,
  total_minor: totalMinor,
  extras: null,
});

function saleItems(row: TxnRow, lines: readonly ItemRow[]): StatementItemMinor[] {
  const items = lines.map(
    (line): StatementItemMinor => ({
      name: line.name,
      qty_milli: line.qty_milli,
      price_minor: line.unit_price_minor,
      total_minor: amountMinor(line.qty_milli, line.unit_price_minor),
      extras: extrasOf(line.modifiers_json),
    }),
  );
  const difference = row.amount_minor - items.reduce((sum, item) => sum + item.total_minor!, 0);
  if (difference === 0) return items;
  const discount = row.discount_minor ?? 0;
  const vat = row.vat_minor ?? 0;
  const rounding = row.rounding_minor ?? 0;
  const returned = lines.some((line) => line.returned_qty_milli > 0);
  if (!returned && -discount + vat + rounding === difference) {
    if (discount !== 0) items.push(summary("خصم", -discount));
    if (vat !== 0) items.push(summary("ضريبة", vat));
    if (rounding !== 0) items.push(summary("تقريب", rounding));
  } else {
    items.push(summary("خصم وضريبة وتقريب", difference));
  }
  return items;
}

/** Items per debt row id; one read for all rows, whatever their number. */
export async function statementItems(
  db: DbHandle,
  rows: readonly TxnRow[],
): Promise<Map<number, StatementItemMinor[]>> {
  const sales = rows.filter((r) => r.type === "debt" && r.invoice_id);
  const reversals = rows.filter((r) => r.type === "reversal" && r.invoice_id);
  const items = new Map<number, StatementItemMinor[]>();
  if (sales.length === 0 && reversals.length === 0) return items;
  const found = await db.all<ItemRow>(ITEMS, [
    [...new Set(sales.map((r) => r.invoice_id))],
    [...new Set(reversals.map((r) => r.invoice_id))],
  ]);
  const linesOf = new Map<string, ItemRow[]>();
  const returnsOf = new Map<string, ItemRow[]>();
  for (const item of found) {
    const into = item.source === "line" ? linesOf : returnsOf;
    const list = into.get(item.invoice_id);
    if (list) list.push(item);
    else into.set(item.invoice_id, [item]);
  }
  for (const row of sales) items.set(row.id, saleItems(row, linesOf.get(row.invoice_id!) ?? []));
  for (const row of reversals) {
    // A return writes its reversal and its audit row at the same instant; a void has no return.
    const returns = (returnsOf.get(row.invoice_id!) ?? []).filter((r) => r.at === row.created_at);
    items.set(
      row.id,
      returns.map((r) => ({
        name: r.name,
        qty_milli: Number(r.qty_milli),
        price_minor: null,
        total_minor: null,
        extras: extrasOf(r.modifiers_json),
      })),
    );
  }
  return items;
}

const optionalTime = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

export async function clientStatement(
  db: DbHandle,
  clientId: unknown,
  range: { from?: unknown; to?: unknown },
) {
  const client = typeof clientId === "string" ? await readClient(db, clientId) : null;
  if (!client) throw new DomainError("CLIENT_NOT_FOUND", "الزبون غير موجود");
  const from = optionalTime(range.from);
  const to = optionalTime(range.to);
  const opening = from
    ? ((
        await firstRow<{ sum: number }>(
          db,
          "SELECT COALESCE(SUM(amount_minor), 0) AS sum FROM debt_txns WHERE client_id = ? AND created_at < ?",
          [client.id, from],
        )
      )?.sum ?? 0)
    : 0;
  const txns = await db.all<TxnRow>(TXNS, [client.id, from, to]);
  const items = await statementItems(db, txns);
  let balance = opening;
  const rows = txns.map((row): ClientStatementRowMinor => {
    balance += row.amount_minor;
    const { kind, label } = statementRowKind(row);
    return {
      id: row.id,
      date: row.created_at,
      kind,
      label,
      note: kind === "payment" || kind === "debt" ? row.note : null,
      invoice_id: row.invoice_id,
      invoice_number: row.invoice_number,
      amount_minor: row.amount_minor,
      balance_minor: balance,
      by: row.by,
      items: items.get(row.id) ?? [],
    };
  });
  return {
    client: {
      id: client.id,
      name: String(client.name),
      phone: (client.phone as string | null) ?? null,
    },
    from,
    to,
    opening_minor: opening,
    closing_minor: balance,
    rows,
  };
}

/** The statement as the screens read it: pounds and units. */
export function clientStatementForUi(statement: Awaited<ReturnType<typeof clientStatement>>) {
  let debit = 0;
  let credit = 0;
  for (const row of statement.rows) {
    if (row.amount_minor > 0) debit += row.amount_minor;
    else credit -= row.amount_minor;
  }
  const pounds = (minor: number | null) => (minor === null ? null : fromMinor(minor));
  return {
    client: statement.client,
    from: statement.from,
    to: statement.to,
    opening: fromMinor(statement.opening_minor),
    debit: fromMinor(debit),
    credit: fromMinor(credit),
    closing: fromMinor(statement.closing_minor),
    rows: statement.rows.map((row) => ({
      id: row.id,
      date: row.date,
      kind: row.kind,
      label: row.label,
      note: row.note,
      invoice_id: row.invoice_id,
      invoice_number: row.invoice_number,
      debit: fromMinor(Math.max(row.amount_minor, 0)),
      credit: fromMinor(Math.max(-row.amount_minor, 0)),
      balance: fromMinor(row.balance_minor),
      by: row.by,
      items: row.items.map((item) => ({
        name: item.name,
        qty: fromMilli(item.qty_milli),
        price: pounds(item.price_minor),
        total: pounds(item.total_minor),
        extras: item.extras,
      })),
    })),
  };
}

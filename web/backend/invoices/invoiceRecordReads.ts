/** Invoice records read with their lines: every invoice, some by id, the newest. */
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { invoiceForUi } from "./invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";

/** What a record is made of: every column the mapping reads, and no more. */
const RECORD_SELECT =
  "SELECT i.id, i.number, i.status, i.payment, i.client_id, i.sub_total_minor, i.discount_minor, i.vat_rate_pct, i.vat_minor," +
  " i.rounding_step_minor, i.rounding_minor, i.total_minor, i.profit_minor, i.notes, i.created_at, i.voided_at, i.void_reason," +
  " i.extra_json, u.name AS created_by_name FROM invoices i LEFT JOIN users u ON u.id = i.created_by";
const LINE_COLUMNS =
  "l.id, l.invoice_id, l.product_id, l.name, l.code, l.unit, l.modifiers_json, l.qty_milli, l.returned_qty_milli," +
  " l.unit_price_minor, l.unit_cost_minor";
const NEWEST_FIRST = "ORDER BY i.created_at DESC, i.number DESC";

/** Records of invoice rows and their lines, both read in the same invoice order: one pass. */
function inStep(rows: InvoiceRow[], lines: InvoiceLineRow[]): InvoiceRecord[] {
  let at = 0;
  return rows.map((row) => {
    const start = at;
    while (at < lines.length && lines[at].invoice_id === row.id) at++;
    return invoiceForUi(row, lines.slice(start, at));
  });
}

function withLines(rows: InvoiceRow[], lines: InvoiceLineRow[]): InvoiceRecord[] {
  const byInvoice = new Map<string, InvoiceLineRow[]>();
  for (const line of lines) {
    const list = byInvoice.get(line.invoice_id);
    if (list) list.push(line);
    else byInvoice.set(line.invoice_id, [line]);
  }
  return rows.map((row) => invoiceForUi(row, byInvoice.get(row.id) ?? []));
}

export async function allInvoices(db: DbHandle): Promise<InvoiceRecord[]> {
  const rows = await db.all<InvoiceRow>(`${RECORD_SELECT} ${NEWEST_FIRST}`);
  const lines = await db.all<InvoiceLineRow>(
    `SELECT ${LINE_COLUMNS} FROM invoice_lines l ORDER BY l.position`,
  );
  return withLines(rows, lines);
}

export async function invoicesWithIds(db: DbHandle, ids: string[]): Promise<InvoiceRecord[]> {
  const idList = JSON.stringify(ids);
  const rows = await db.all<InvoiceRow>(
    `${RECORD_SELECT} WHERE i.id IN (SELECT value FROM json_each(?)) ${NEWEST_FIRST}`,
    [idList],
  );
  const lines = await db.all<InvoiceLineRow>(
    `SELECT ${LINE_COLUMNS} FROM invoice_lines l WHERE l.invoice_id IN (SELECT value FROM json_each(?)) ORDER BY l.position`,
    [idList],
  );
  return withLines(rows, lines);
}

/**
 * The newest invoices, at least `limit` of them and every one at or after `mark` and `beyond`
 * more (a prefix of the date order either way), none dated after `upTo` when it is given; read in
 * date order through the date index; their lines are joined in the same order, from the oldest
 * invoice read onwards.
 */
export async function newestInvoices(
  db: DbHandle,
  limit: number,
  mark: string | null,
  beyond = 0,
  upTo: string | null = null,
): Promise<InvoiceRecord[]> {
  const rows = await db.all<InvoiceRow>(
    `${RECORD_SELECT} WHERE (?4 IS NULL OR i.created_at <= ?4) ${NEWEST_FIRST}
     LIMIT max(?1, (SELECT COUNT(*) FROM invoices WHERE created_at >= ?2 AND (?4 IS NULL OR created_at <= ?4)) + ?3)`,
    [limit, mark, beyond, upTo],
  );
  if (rows.length === 0) return [];
  const oldest = rows[rows.length - 1];
  const lines = await db.all<InvoiceLineRow>(
    `SELECT ${LINE_COLUMNS} FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id
     WHERE (i.created_at, i.number) >= (?1, ?2) AND (?3 IS NULL OR i.created_at <= ?3) ${NEWEST_FIRST}, l.position`,
    [oldest.created_at, oldest.number, upTo],
  );
  return inStep(rows, lines);
}

/**
 * Of the invoices with the ids in `ids`, those dated at or after `from` or after `mark`, and not
 * after `upTo`: the ones that can enter a list kept from `from` on. The others are not read.
 */
export async function invoicesWithIdsWithin(
  db: DbHandle,
  ids: string[],
  range: { from: { created_at: string; number: number } | null; mark: string; upTo: string },
): Promise<InvoiceRecord[]> {
  const within =
    "i.id IN (SELECT value FROM json_each(?1)) AND i.created_at <= ?5" +
    " AND (?2 IS NULL OR (i.created_at, i.number) >= (?2, ?3) OR i.created_at >= ?4)";
  const params = [
    JSON.stringify(ids),
    range.from?.created_at ?? null,
    range.from?.number ?? null,
    range.mark,
    range.upTo,
  ];
  const rows = await db.all<InvoiceRow>(`${RECORD_SELECT} WHERE ${within} ${NEWEST_FIRST}`, params);
  if (rows.length === 0) return [];
  const lines = await db.all<InvoiceLineRow>(
    `SELECT ${LINE_COLUMNS} FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id
     WHERE ${within} ORDER BY l.position`,
    params,
  );
  return withLines(rows, lines);
}

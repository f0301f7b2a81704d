/** Reading invoices back: one, all, by receipt barcode, and the paged search. */
import { businessDayStart } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceCode, parseInvoiceCode, TEST_INVOICE } from "../../domain/sales/invoiceCode";
import { readNumber } from "../../domain/numbers";
import type { DbHandle, SqlValue } from "../../storage/dbHandle.types";
import { invoiceExtra, invoiceForUi } from "./invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";

export const INVOICE_SELECT =
  "SELECT i.*, u.name AS created_by_name FROM invoices i LEFT JOIN users u ON u.id = i.created_by";
/** What a record is made of: every column the mapping reads, and no more. */
const RECORD_SELECT =
  "SELECT i.id, i.number, i.status, i.payment, i.client_id, i.sub_total_minor, i.discount_minor, i.vat_rate_pct, i.vat_minor," +
  " i.rounding_step_minor, i.rounding_minor, i.total_minor, i.profit_minor, i.notes, i.created_at, i.voided_at, i.void_reason," +
  " i.extra_json, u.name AS created_by_name FROM invoices i LEFT JOIN users u ON u.id = i.created_by";
const LINE_COLUMNS =
  "l.id, l.invoice_id, l.product_id, l.name, l.code, l.unit, l.modifiers_json, l.qty_milli, l.returned_qty_milli," +
  " l.unit_price_minor, l.unit_cost_minor";
const NEWEST_FIRST = "ORDER BY i.created_at DESC, i.number DESC";
const MAX_AMENDMENT_STEPS = 1000;
const DEFAULT_PAGE = 200;
const MAX_PAGE = 2000;

export async function loadInvoice(db: DbHandle, id: string): Promise<InvoiceRecord | null> {
  const rows = await db.all<InvoiceRow>(`${INVOICE_SELECT} WHERE i.id = ?`, [id]);
  if (rows.length === 0) return null;
  const lines = await db.all<InvoiceLineRow>(
    "SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
    [id],
  );
  return invoiceForUi(rows[0], lines);
}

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

async function invoicesWithIds(db: DbHandle, ids: string[]): Promise<InvoiceRecord[]> {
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
 * The newest invoices, at least `limit` of them and every one at or after `mark` (a prefix of the
 * date order either way), read in date order through the date index; their lines are joined in
 * the same order, from the oldest invoice read onwards.
 */
async function newestInvoices(
  db: DbHandle,
  limit: number,
  mark: string | null,
): Promise<InvoiceRecord[]> {
  const rows = await db.all<InvoiceRow>(
    `${RECORD_SELECT} ${NEWEST_FIRST} LIMIT max(?, (SELECT COUNT(*) FROM invoices WHERE created_at >= ?))`,
    [limit, mark],
  );
  if (rows.length === 0) return [];
  const oldest = rows[rows.length - 1];
  const lines = await db.all<InvoiceLineRow>(
    `SELECT ${LINE_COLUMNS} FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id
     WHERE (i.created_at, i.number) >= (?, ?) ${NEWEST_FIRST}, l.position`,
    [oldest.created_at, oldest.number],
  );
  return inStep(rows, lines);
}

export type BarcodeLookup = null | { test: true } | { invoice: InvoiceRecord; replaced: boolean };

type CodedRow = { id: string; extra_json: string };

/** The invoice behind a scanned receipt, followed through its amendments to the latest revision. */
export async function findInvoiceByBarcode(db: DbHandle, code: unknown): Promise<BarcodeLookup> {
  const parsed = parseInvoiceCode(code);
  if (!parsed) return null;
  if (parsed.code === invoiceCode(TEST_INVOICE)) return { test: true };
  const [scanned] = await db.all<CodedRow>("SELECT id, extra_json FROM invoices WHERE number = ?", [
    parsed.number,
  ]);
  if (!scanned || invoiceCode({ id: scanned.id, number: parsed.number }) !== parsed.code)
    return null;

  let current = scanned;
  for (let step = 0; step < MAX_AMENDMENT_STEPS; step++) {
    const next = invoiceExtra(current).amended_by;
    if (typeof next !== "string" || !next) break;
    const [row] = await db.all<CodedRow>("SELECT id, extra_json FROM invoices WHERE id = ?", [
      next,
    ]);
    if (!row) break;
    current = row;
  }
  const invoice = await loadInvoice(db, current.id);
  return invoice ? { invoice, replaced: current.id !== scanned.id } : null;
}

export interface ListInvoicesRequest {
  limit?: unknown;
  query?: unknown;
  today?: unknown;
  since?: unknown;
}

export interface InvoicePage {
  invoices: InvoiceRecord[];
  total: number;
  matching: number;
}

function pageSize(limit: unknown): number {
  const size = Math.floor(readNumber(limit)) || DEFAULT_PAGE;
  return Math.min(MAX_PAGE, Math.max(1, size));
}

function queryText(query: unknown): string {
  return typeof query === "string" || typeof query === "number" ? String(query).trim() : "";
}

/** Typed "%" and "_" match themselves: they are escaped before the text goes into LIKE. */
function likePattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (ch) => `\\${ch}`)}%`;
}

/**
 * The pattern tried on the raw `extra_json` text before its customer name is read: JSON text
 * holds a name's characters as they are unless they are quotes, backslashes or control
 * characters, so for any other text a miss in the raw text is a miss in the name.
 */
function rawExtraPattern(text: string): string {
  return /["\\\u0000-\u001f]/.test(text) ? "%" : likePattern(text);
}

/** How many of the newest invoices a search reads through for substrings. */
export const SEARCH_RECENT = 50_000;
/** Counting stops here: past it the screen only needs to know there are many. */
export const MATCHING_CAP = 10_000;

const BY_DATE = "ORDER BY created_at DESC, number DESC";
// ?1 the substring pattern, ?2 the pattern for the raw extra text, ?3 the query as an invoice
// number (null when it is not one), ?4 the query as the start of an id, ?5 the limit of each part.
// A page takes the newest of each part (`order` BY_DATE); a count takes any (`order` empty).
const searchParts = (order: string) => [
  // A substring of the id, the number or the customer name typed on the screen, among the newest.
  `SELECT id, created_at, number FROM invoices
   WHERE created_at >= COALESCE((SELECT created_at FROM invoices ${BY_DATE} LIMIT 1 OFFSET ${SEARCH_RECENT - 1}), '')
     AND (id LIKE ?1 ESCAPE '\\' OR CAST(number AS TEXT) LIKE ?1 ESCAPE '\\'
       OR (extra_json LIKE ?2 ESCAPE '\\' AND COALESCE(json_extract(extra_json, '$.client_name'), '') LIKE ?1 ESCAPE '\\'))
   ${order} LIMIT ?5`,
  // Whatever their age: the number itself, through its unique index;
  `SELECT id, created_at, number FROM invoices WHERE number = ?3 LIMIT ?5`,
  // an id that starts with the query, as a range of the key;
  `SELECT id, created_at, number FROM invoices WHERE id >= ?4 AND id < ?4 || char(1114111) ${order} LIMIT ?5`,
  // the invoices of the debtors whose name holds it, found first.
  `SELECT id, created_at, number FROM invoices
   WHERE client_id IN (SELECT c.id FROM clients c WHERE c.name LIKE ?1 ESCAPE '\\') ${order} LIMIT ?5`,
];
const unionOf = (parts: string[]) => parts.map((part) => `SELECT * FROM (${part})`).join(" UNION ");
const SEARCH_PAGE = `SELECT id FROM (${unionOf(searchParts(BY_DATE))}) ${BY_DATE} LIMIT ?5`;
const SEARCH_COUNT = `SELECT COUNT(*) AS n FROM (SELECT id FROM (${unionOf(searchParts(""))}) LIMIT ?5)`;

function searchParams(query: string, limit: number): SqlValue[] {
  const number = /^\d{1,15}$/.test(query) ? Number(query) : null;
  return [likePattern(query), rawExtraPattern(query), number, query.toUpperCase(), limit];
}

async function searchInvoices(
  db: DbHandle,
  query: string,
  limit: number,
): Promise<{ invoices: InvoiceRecord[]; matching: number }> {
  const page = await db.all<{ id: string }>(SEARCH_PAGE, searchParams(query, limit));
  const invoices = await invoicesWithIds(
    db,
    page.map((row) => row.id),
  );
  const [{ n: matching }] = await db.all<{ n: number }>(
    SEARCH_COUNT,
    searchParams(query, MATCHING_CAP),
  );
  return { invoices, matching };
}

export async function listInvoices(
  db: DbHandle,
  request: ListInvoicesRequest,
  now: string,
): Promise<InvoicePage> {
  const limit = pageSize(request.limit);
  const query = queryText(request.query);
  const [{ n: total }] = await db.all<{ n: number }>("SELECT COUNT(*) AS n FROM invoices");
  if (query) return { ...(await searchInvoices(db, query, limit)), total };

  const mark = request.today
    ? businessDayStart(now, await readDayStartMinute(db))
    : typeof request.since === "string" && request.since
      ? request.since
      : null;
  return { invoices: await newestInvoices(db, limit, mark), total, matching: total };
}

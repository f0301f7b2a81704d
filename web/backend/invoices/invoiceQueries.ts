/** Reading invoices back: one, all, by receipt barcode, and the paged search. */
import { businessDayStart } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceCode, parseInvoiceCode, TEST_INVOICE } from "../../domain/sales/invoiceCode";
import { readNumber } from "../../domain/numbers";
import { searchNeedle } from "../../domain/searchFold";
import type { DbHandle, SqlValue } from "../../storage/dbHandle.types";
import { refreshMatchKeys, trackMatchKeys } from "../../storage/matchKeyTable";
import { keptDayInvoices } from "./dayInvoiceList";
import { invoiceExtra, invoiceForUi } from "./invoiceForUi";
import { invoicesWithIds, newestInvoices } from "./invoiceRecordReads";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";
import { AMONG_RECENT, CLIENT_NAME_KEYS, INVOICE_NAME_KEYS } from "./invoiceSearchKeys";

export { SEARCH_RECENT } from "./invoiceSearchKeys";

export const INVOICE_SELECT =
  "SELECT i.*, u.name AS created_by_name FROM invoices i LEFT JOIN users u ON u.id = i.created_by";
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

/** Counting stops here: past it the screen only needs to know there are many. */
export const MATCHING_CAP = 10_000;

const BY_DATE = "ORDER BY created_at DESC, number DESC";
// The query is folded as every search folds; customer names are matched in their folded form, kept
// beside the invoices and the clients (invoiceSearchKeys). ?1 the substring pattern, ?2 the query
// as an invoice number (null when it is not one), ?3 the query as the start of an id, ?4 the limit
// of each part. A page takes the newest of each part (`order` BY_DATE); a count takes any (`order`
// empty).
const searchParts = (order: string) => [
  // A substring of the id, the number or the customer name typed on the screen, among the newest.
  `SELECT id, created_at, number FROM invoices
   WHERE ${AMONG_RECENT}
     AND (id LIKE ?1 ESCAPE '\\' OR CAST(number AS TEXT) LIKE ?1 ESCAPE '\\'
       OR id IN (SELECT id FROM temp.${INVOICE_NAME_KEYS.keys} WHERE name_key LIKE ?1 ESCAPE '\\'))
   ${order} LIMIT ?4`,
  // Whatever their age: the number itself, through its unique index;
  `SELECT id, created_at, number FROM invoices WHERE number = ?2 LIMIT ?4`,
  // an id that starts with the query, as a range of the key;
  `SELECT id, created_at, number FROM invoices WHERE id >= ?3 AND id < ?3 || char(1114111) ${order} LIMIT ?4`,
  // the invoices of the debtors whose name holds it, found first.
  `SELECT id, created_at, number FROM invoices
   WHERE client_id IN (SELECT id FROM temp.${CLIENT_NAME_KEYS.keys} WHERE name_key LIKE ?1 ESCAPE '\\')
   ${order} LIMIT ?4`,
];
const unionOf = (parts: string[]) => parts.map((part) => `SELECT * FROM (${part})`).join(" UNION ");
const SEARCH_PAGE = `SELECT id FROM (${unionOf(searchParts(BY_DATE))}) ${BY_DATE} LIMIT ?4`;
const SEARCH_COUNT = `SELECT COUNT(*) AS n FROM (SELECT id FROM (${unionOf(searchParts(""))}) LIMIT ?4)`;

function searchParams(query: string, limit: number): SqlValue[] {
  const number = /^\d{1,15}$/.test(query) ? Number(query) : null;
  return [likePattern(query), number, query.toUpperCase(), limit];
}

async function searchInvoices(
  db: DbHandle,
  typed: string,
  limit: number,
): Promise<{ invoices: InvoiceRecord[]; matching: number }> {
  const query = searchNeedle(typed);
  // Set up outside the transaction, brought up to date inside it.
  for (const keys of [INVOICE_NAME_KEYS, CLIENT_NAME_KEYS]) await trackMatchKeys(db, keys);
  return db.transaction(async () => {
    for (const keys of [INVOICE_NAME_KEYS, CLIENT_NAME_KEYS]) await refreshMatchKeys(db, keys);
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
  });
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

  if (request.today) {
    const mark = businessDayStart(now, await readDayStartMinute(db));
    return { invoices: await keptDayInvoices(db, limit, mark, now), total, matching: total };
  }
  const since = typeof request.since === "string" && request.since ? request.since : null;
  return { invoices: await newestInvoices(db, limit, since), total, matching: total };
}

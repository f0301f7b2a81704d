/** Reading invoices back: one, all, by receipt barcode, and the paged search. */
import { businessDayStart } from "../../domain/dates";
import { readDayStartMinute } from "../shop/readShopSettings";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceCode, parseInvoiceCode, TEST_INVOICE } from "../../domain/sales/invoiceCode";
import { readNumber } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { invoiceExtra, invoiceForUi } from "./invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";

export const INVOICE_SELECT = "SELECT i.*, u.name AS created_by_name FROM invoices i LEFT JOIN users u ON u.id = i.created_by";
const NEWEST_FIRST = "ORDER BY i.created_at DESC, i.number DESC";
const MAX_AMENDMENT_STEPS = 1000;
const DEFAULT_PAGE = 200;
const MAX_PAGE = 2000;

export async function loadInvoice(db: DbHandle, id: string): Promise<InvoiceRecord | null> {
  const rows = await db.all<InvoiceRow>(`${INVOICE_SELECT} WHERE i.id = ?`, [id]);
  if (rows.length === 0) return null;
  const lines = await db.all<InvoiceLineRow>("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY position", [id]);
  return invoiceForUi(rows[0], lines);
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
  const rows = await db.all<InvoiceRow>(`${INVOICE_SELECT} ${NEWEST_FIRST}`);
  const lines = await db.all<InvoiceLineRow>("SELECT * FROM invoice_lines ORDER BY position");
  return withLines(rows, lines);
}

async function invoicesWithIds(db: DbHandle, ids: string[]): Promise<InvoiceRecord[]> {
  const idList = JSON.stringify(ids);
  const rows = await db.all<InvoiceRow>(
    `${INVOICE_SELECT} WHERE i.id IN (SELECT value FROM json_each(?)) ${NEWEST_FIRST}`,
    [idList],
  );
  const lines = await db.all<InvoiceLineRow>(
    "SELECT * FROM invoice_lines WHERE invoice_id IN (SELECT value FROM json_each(?)) ORDER BY position",
    [idList],
  );
  return withLines(rows, lines);
}

export type BarcodeLookup = null | { test: true } | { invoice: InvoiceRecord; replaced: boolean };

type CodedRow = { id: string; extra_json: string };

/** The invoice behind a scanned receipt, followed through its amendments to the latest revision. */
export async function findInvoiceByBarcode(db: DbHandle, code: unknown): Promise<BarcodeLookup> {
  const parsed = parseInvoiceCode(code);
  if (!parsed) return null;
  if (parsed.code === invoiceCode(TEST_INVOICE)) return { test: true };
  const [scanned] = await db.all<CodedRow>("SELECT id, extra_json FROM invoices WHERE number = ?", [parsed.number]);
  if (!scanned || invoiceCode({ id: scanned.id, number: parsed.number }) !== parsed.code) return null;

  let current = scanned;
  for (let step = 0; step < MAX_AMENDMENT_STEPS; step++) {
    const next = invoiceExtra(current).amended_by;
    if (typeof next !== "string" || !next) break;
    const [row] = await db.all<CodedRow>("SELECT id, extra_json FROM invoices WHERE id = ?", [next]);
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

const MATCH_CONDITION =
  "(i.id LIKE ? ESCAPE '\\' OR CAST(i.number AS TEXT) LIKE ? ESCAPE '\\'" +
  " OR COALESCE(json_extract(i.extra_json, '$.client_name'), '') LIKE ? ESCAPE '\\'" +
  " OR COALESCE(c.name, '') LIKE ? ESCAPE '\\')";
const MATCHED_FROM = "FROM invoices i LEFT JOIN clients c ON c.id = i.client_id";

export async function listInvoices(db: DbHandle, request: ListInvoicesRequest, now: string): Promise<InvoicePage> {
  const limit = pageSize(request.limit);
  const query = queryText(request.query);
  const where = query ? `WHERE ${MATCH_CONDITION}` : "";
  const params = query ? Array<string>(4).fill(likePattern(query)) : [];

  const page = await db.all<{ id: string }>(`SELECT i.id ${MATCHED_FROM} ${where} ${NEWEST_FIRST} LIMIT ?`, [...params, limit]);
  const ids = new Set(page.map((row) => row.id));

  if (!query) {
    const since =
      request.today
        ? businessDayStart(now, await readDayStartMinute(db))
        : typeof request.since === "string" && request.since
          ? request.since
          : null;
    if (since !== null) {
      for (const row of await db.all<{ id: string }>("SELECT id FROM invoices WHERE created_at >= ?", [since])) ids.add(row.id);
    }
  }

  const invoices = await invoicesWithIds(db, [...ids]);
  const [{ n: total }] = await db.all<{ n: number }>("SELECT COUNT(*) AS n FROM invoices");
  const matching = query
    ? (await db.all<{ n: number }>(`SELECT COUNT(*) AS n ${MATCHED_FROM} ${where}`, params))[0].n
    : total;
  return { invoices, total, matching };
}

/**
 * Journal entries of invoice audit rows, read in bulk: an untouched invoice's cost is summed in
 * SQL; only invoices with returns or voids are replayed row by row from their own audit rows.
 * An imported invoice's sale is its import entry; its returns, void and amendment made here are
 * booked as any invoice's, from its goods as imported.
 */
import {
  invoiceEventEntries,
  linesAtImport,
  RemainingGoods,
  WholeGoods,
  type InvoiceAuditRow,
  type InvoiceHead,
  type LedgerEntry,
  type LedgerInvoice,
  type ReturnMade,
} from "../../domain/ledger/entries";
import { parseJsonObject } from "../../domain/json";
import type { DbHandle, SqlValue } from "../../storage/dbHandle.types";
import { packedRows } from "../../storage/query";

// round(qty × cost ÷ 1000) with halves up, as amountMinor, for integer columns.
export const lineCost = (qty: string) => `CASE WHEN ${qty} * l.unit_cost_minor >= 0
  THEN (${qty} * l.unit_cost_minor + 500) / 1000
  ELSE -((-(${qty} * l.unit_cost_minor) + 499) / 1000) END`;
const FULL_COST = `(SELECT COALESCE(SUM(${lineCost("l.qty_milli")}), 0) FROM invoice_lines l WHERE l.invoice_id = i.id)`;
// A revision made here copies the flag with the rest of the old version's extra fields.
const IMPORTED = `CASE WHEN json_type(i.extra_json, '$.imported') = 'true'
  THEN json_type(i.extra_json, '$.amends') IS NULL ELSE 0 END`;

interface EventRow {
  [column: string]: unknown;
  id: number;
  action: InvoiceAuditRow["action"];
  invoice_id: string;
  created_at: string;
  /** The detail's JSON text; a sale's whole-number total alone, as a number. */
  detail: string | number;
  number: number | null;
  payment: string;
  client_id: string | null;
  imported: number;
  amends: string | null;
  touched: number;
  full_cost: number;
}

const EVENT_COLUMNS = [
  "id",
  "action",
  "invoice_id",
  "created_at",
  "detail",
  "number",
  "payment",
  "client_id",
  "imported",
  "amends",
  "touched",
  "full_cost",
] as const;

const COSTS = `(i.status = 'void' OR EXISTS (SELECT 1 FROM invoice_lines l WHERE l.invoice_id = i.id AND l.returned_qty_milli > 0)) AS touched,
    ${FULL_COST} AS full_cost`;

// A sale needs only its total: a month of sales' detail texts would be most of the bytes read.
const DETAIL = `CASE WHEN a.action = 'sale' AND json_valid(a.detail_json)
    AND json_type(a.detail_json, '$.total_minor') = 'integer'
  THEN a.detail_json ->> '$.total_minor' ELSE a.detail_json END AS detail`;

const events = (
  costs: string,
) => `SELECT a.id, a.action, a.entity_id AS invoice_id, a.created_at, ${DETAIL},
    i.number, i.payment, i.client_id, ${IMPORTED} AS imported,
    json_extract(i.extra_json, '$.amends') AS amends, ${costs}
  FROM audit_log a LEFT JOIN invoices i ON i.id = a.entity_id
  WHERE a.entity = 'invoice' AND a.action IN ('sale', 'void', 'return', 'amend')`;
const EVENTS = events(COSTS);

/**
 * What a statement of some accounts needs of the invoice events: the cost lines only when it
 * shows 31 or 51, and only invoices paid into its accounts unless it shows 41 or 42 too.
 */
export interface EventFocus {
  costs: boolean;
  payments: string[] | null;
}

export const EVENTS_BY_ID = `${EVENTS} AND a.id > ? AND a.id <= ? ORDER BY a.id`;
/** The rows timed in [lo, to), each side open when null, as SQL text and its parameters. */
export function eventsByTime(
  lo: string | null,
  to: string | null,
  focus: EventFocus = { costs: true, payments: null },
): [string, SqlValue[]] {
  const bounds: string[] = [];
  const params: SqlValue[] = [];
  if (focus.payments !== null) {
    bounds.push(` AND i.payment IN (SELECT value FROM json_each(?))`);
    params.push(JSON.stringify(focus.payments));
  }
  if (lo !== null) {
    bounds.push(" AND a.created_at >= ?");
    params.push(lo);
  }
  if (to !== null) {
    bounds.push(" AND a.created_at < ?");
    params.push(to);
  }
  // Without cost lines every invoice reads as untouched with no cost: nothing is replayed.
  const select = focus.costs ? EVENTS : events("0 AS touched, 0 AS full_cost");
  // Read through the time index, in its order: ordered by id alone, SQLite would walk the whole
  // log, and sorting a month's rows by id costs it more than the reader's sort of them.
  if (lo === null && to === null) return [`${select}${bounds.join("")} ORDER BY a.id`, params];
  const timed = select.replace("FROM audit_log a", "FROM audit_log a INDEXED BY audit_log_created");
  return [`${timed}${bounds.join("")}`, params];
}

const eventDetail = (e: EventRow): Record<string, unknown> =>
  typeof e.detail === "number" ? { total_minor: e.detail } : parseJsonObject(e.detail);

// Every row of an invoice joins the same invoice row: each event carries its head.
const invoiceHead = (e: EventRow): InvoiceHead => ({
  id: e.invoice_id,
  number: e.number!,
  payment: e.payment,
  client_id: e.client_id,
});

const idList = (ids: Iterable<string>) => JSON.stringify([...new Set(ids)]);

interface Replay {
  goods: RemainingGoods;
  rows: Array<{ id: number; action: string; detail: Record<string, unknown> }>;
  next: number;
}

async function replays(db: DbHandle, events: readonly EventRow[]) {
  const touched = new Map<string, LedgerInvoice & { imported: boolean }>();
  for (const e of events)
    if (e.touched && !touched.has(e.invoice_id))
      touched.set(e.invoice_id, { ...invoiceHead(e), lines: [], imported: e.imported === 1 });
  const result = new Map<string, Replay>();
  if (touched.size === 0) return result;
  const list = idList(touched.keys());
  const lines = await db.all<{
    invoice_id: string;
    id: string;
    qty_milli: number;
    returned_qty_milli: number;
    unit_cost_minor: number;
  }>(
    `SELECT invoice_id, id, qty_milli, returned_qty_milli, unit_cost_minor FROM invoice_lines
     WHERE invoice_id IN (SELECT value FROM json_each(?)) ORDER BY invoice_id, position`,
    [list],
  );
  const rows = await db.all<{ id: number; action: string; entity_id: string; detail_json: string }>(
    `SELECT id, action, entity_id, detail_json FROM audit_log
     WHERE entity_id IN (SELECT value FROM json_each(?)) AND entity = 'invoice'
       AND action IN ('return', 'void', 'amend') ORDER BY id`,
    [list],
  );
  const byInvoice = new Map<string, Replay["rows"]>();
  for (const id of touched.keys()) byInvoice.set(id, []);
  for (const row of rows) {
    byInvoice
      .get(row.entity_id)
      ?.push({ id: row.id, action: row.action, detail: parseJsonObject(row.detail_json) });
  }
  for (const [id, invoice] of touched) {
    const own = lines.filter((l) => l.invoice_id === id);
    const made = byInvoice.get(id)!;
    invoice.lines = invoice.imported
      ? linesAtImport(
          own,
          made.filter((row) => row.action === "return").map((row): ReturnMade => row.detail),
        )
      : own;
    result.set(id, { goods: new RemainingGoods(invoice), rows: made, next: 0 });
  }
  return result;
}

/** Brings a replayed invoice's goods up to just before the row `beforeId`. */
function catchUp(replay: Replay, beforeId: number): void {
  while (replay.next < replay.rows.length && replay.rows[replay.next].id < beforeId) {
    const row = replay.rows[replay.next++];
    if (row.action === "return")
      replay.goods.giveBack(row.detail.line_id, Number(row.detail.qty_milli) || 0);
    else replay.goods.clear();
  }
}

/**
 * Hands `each` every entry the invoice audit rows chosen by `sql` give, in the rows' id order, as
 * it is made (a month's entries need not all be kept).
 */
export async function readInvoiceEvents(
  db: DbHandle,
  sql: string,
  params: SqlValue[],
  each: (entry: LedgerEntry) => void,
): Promise<void> {
  // A month of sales is tens of thousands of rows: packed, and put in id order for the replays.
  const events = (await packedRows<EventRow>(db, sql, params, EVENT_COLUMNS)).sort(
    (a, b) => a.id - b.id,
  );
  const known = events.filter((e) => e.number !== null);
  const amended = known.filter((e) => e.amends !== null && e.action === "sale");
  const revisionIds = new Set<string>();
  if (amended.length > 0) {
    const named = await db.all<{ new_id: string }>(
      `SELECT a.detail_json ->> '$.new_id' AS new_id FROM audit_log a
       WHERE a.entity_id IN (SELECT value FROM json_each(?)) AND a.entity = 'invoice' AND a.action = 'amend'`,
      [idList(amended.map((e) => e.amends!))],
    );
    for (const row of named) revisionIds.add(String(row.new_id));
  }
  const amendRows = known.filter((e) => e.action === "amend");
  const revisions = new Map<string, { invoice: InvoiceHead; full_cost: number }>();
  if (amendRows.length > 0) {
    const newIds = amendRows.map((e) => String(eventDetail(e).new_id));
    const found = await db.all<{
      id: string;
      number: number;
      payment: string;
      client_id: string | null;
      full_cost: number;
    }>(
      `SELECT i.id, i.number, i.payment, i.client_id, ${FULL_COST} AS full_cost FROM invoices i
       WHERE i.id IN (SELECT value FROM json_each(?))`,
      [idList(newIds)],
    );
    for (const r of found)
      revisions.set(r.id, {
        invoice: { id: r.id, number: r.number, payment: r.payment, client_id: r.client_id },
        full_cost: r.full_cost,
      });
  }
  const replayed = await replays(db, known);
  for (const e of known) {
    // An imported invoice's sale is its import entry; a revision's, its amendment's.
    if (e.action === "sale" && (e.imported || revisionIds.has(e.invoice_id))) continue;
    const replay = replayed.get(e.invoice_id);
    if (replay) catchUp(replay, e.id);
    const goods = replay ? replay.goods : new WholeGoods(e.full_cost);
    const detail = eventDetail(e);
    const revision = e.action === "amend" ? (revisions.get(String(detail.new_id)) ?? null) : null;
    const row = {
      id: e.id,
      action: e.action,
      invoice_id: e.invoice_id,
      created_at: e.created_at,
      detail,
    };
    for (const made of invoiceEventEntries(row, invoiceHead(e), goods, revision)) each(made);
    if (replay && replay.rows[replay.next]?.id === e.id) replay.next++;
  }
}

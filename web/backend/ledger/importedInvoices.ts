/**
 * The old program's invoices as the books take them in: each once, at its own time and at its
 * figures of the import, so what is changed here later never moves a past balance.
 */
import {
  importedEntry,
  linesAtImport,
  RemainingGoods,
  totalAtImport,
  type ImportedLine,
  type LedgerEntry,
  type ReturnMade,
} from "../../domain/ledger/entries";
import { parseJsonObject } from "../../domain/json";
import type { DbHandle, SqlValue } from "../../storage/dbHandle.types";
import { lineCost } from "./invoiceEvents";

// The boot index's terms as it states them, so it serves a period; before them a plain search for
// the word, so a fold's pass over every sale parses none of theirs. A revision made here copies
// the flag with the old version's extra fields; an invoice void in the old program never was a
// sale here, one voided or amended here was.
const IMPORTED_INVOICES = `SELECT rowid, id, number, payment, client_id, total_minor, created_at,
    (SELECT COALESCE(SUM(${lineCost("(l.qty_milli - l.returned_qty_milli)")}), 0)
       FROM invoice_lines l WHERE l.invoice_id = invoices.id) AS cost_minor,
    EXISTS (SELECT 1 FROM audit_log a WHERE a.entity_id = invoices.id AND a.entity = 'invoice'
      AND a.action = 'return') AS returned_here
  FROM invoices
  WHERE instr(extra_json, 'imported') > 0
    AND json_valid(extra_json) AND json_type(extra_json, '$.imported') = 'true'
    AND json_type(extra_json, '$.amends') IS NULL
    AND (status = 'posted' OR EXISTS (SELECT 1 FROM audit_log a WHERE a.entity_id = invoices.id
      AND a.entity = 'invoice' AND a.action IN ('void', 'amend')))`;

interface ImportedRow {
  [column: string]: unknown;
  rowid: number;
  id: string;
  number: number;
  payment: string;
  client_id: string | null;
  total_minor: number;
  created_at: string;
  cost_minor: number;
  returned_here: number;
}

/** The imported invoices dated in [lo, to), either side open when null, in rowid order. */
export function importedByTime(lo: string | null, to: string | null): [string, SqlValue[]] {
  const bounds = [
    lo === null ? "" : " AND created_at >= ?",
    to === null ? "" : " AND created_at < ?",
  ];
  // Put in rowid order by the reader: asked in SQL, that order would lead SQLite to walk every
  // invoice.
  return [`${IMPORTED_INVOICES}${bounds.join("")}`, [lo, to].filter((bound) => bound !== null)];
}

/** The imported invoices of the rowids in (after, upTo]. */
export function importedByRowid(after: number, upTo: number): [string, SqlValue[]] {
  return [`${IMPORTED_INVOICES} AND rowid > ? AND rowid <= ?`, [after, upTo]];
}

/** The import entries of the invoices `sql` chooses, in rowid order. */
export async function importedInvoiceEntries(
  db: DbHandle,
  sql: string,
  params: SqlValue[],
): Promise<LedgerEntry[]> {
  const rows = (await db.all<ImportedRow>(sql, params)).sort((a, b) => a.rowid - b.rowid);
  const changed = rows.filter((row) => row.returned_here);
  if (changed.length > 0) {
    // Returns made here lowered the stored figures: add back what each took.
    const list = JSON.stringify(changed.map((row) => row.id));
    const lines = await db.all<ImportedLine & { invoice_id: string; [column: string]: unknown }>(
      `SELECT invoice_id, id, qty_milli, returned_qty_milli, unit_cost_minor FROM invoice_lines
       WHERE invoice_id IN (SELECT value FROM json_each(?)) ORDER BY invoice_id, position`,
      [list],
    );
    const returns = await db.all<{ entity_id: string; detail_json: string }>(
      `SELECT entity_id, detail_json FROM audit_log
       WHERE entity_id IN (SELECT value FROM json_each(?)) AND entity = 'invoice' AND action = 'return'
       ORDER BY id`,
      [list],
    );
    for (const row of changed) {
      const made = returns
        .filter((r) => r.entity_id === row.id)
        .map((r): ReturnMade => parseJsonObject(r.detail_json));
      const own = lines.filter((l) => l.invoice_id === row.id);
      row.total_minor = totalAtImport(row.total_minor, made);
      row.cost_minor = new RemainingGoods({
        id: row.id,
        number: row.number,
        payment: row.payment,
        client_id: row.client_id,
        lines: linesAtImport(own, made),
      }).cost();
    }
  }
  return rows.map(importedEntry).filter((e): e is LedgerEntry => e !== null);
}

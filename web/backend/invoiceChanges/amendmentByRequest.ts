// An amendment found again by the id of the request that made it, answered as the amendment
// answered then: a request delivered twice, or asked after its answer was lost, gets the same word.
import { fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { loadInvoice } from "../invoices/invoiceQueries";

export interface AmendAnswer {
  invoice: InvoiceRecord;
  original_id: string;
  difference: number;
}

// Found among the amended invoice's audit rows (indexed by entity), not by reading every row's
// detail: the audit log of a busy shop holds millions.
export async function amendmentByRequest(
  db: DbHandle,
  invoiceId: string,
  requestId: string,
): Promise<AmendAnswer | null> {
  if (!requestId) return null;
  const [row] = await db.all<{ entity_id: string; detail_json: string }>(
    "SELECT entity_id, detail_json FROM audit_log WHERE entity_id = ? AND action = 'amend' AND json_extract(detail_json, '$.request_id') = ?",
    [invoiceId, requestId],
  );
  if (!row) return null;
  const detail = parseJsonObject(row.detail_json);
  const newId = String(detail.new_id ?? "");
  const invoice = await loadInvoice(db, newId);
  // Written in the same transaction as the audit row.
  if (!invoice) throw new Error(`amended invoice ${newId} vanished`);
  return {
    invoice,
    original_id: row.entity_id,
    difference: fromMinor(Number(detail.new_total_minor) - Number(detail.old_total_minor)),
  };
}

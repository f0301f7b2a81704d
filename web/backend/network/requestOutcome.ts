// What became of a linked till's change whose answer the till never got, found by the request's
// id: the sale's invoice id, the amendment's request id, the round's request id, the client's id.
// It answers the same data the action would have answered, or `found: false` when the main till
// never carried it out. Requests of one till reach the main queue in the order sent, so once the
// till asks, a request that was carried out at all already was.
import { DomainError } from "../../domain/errors";
import { fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { clientRecord } from "../clients/clientActions";
import { loadInvoice } from "../invoices/invoiceQueries";
import { getTableOrder } from "../tables/tableOrderRecords";

export type RequestOutcome = { found: boolean; data?: unknown };

const NOT_FOUND: RequestOutcome = { found: false };

// Found among the amended invoice's audit rows (indexed by entity), not by reading every row's
// detail: the audit log of a busy shop holds millions.
async function amendment(
  db: DbHandle,
  requestId: string,
  invoiceId: string,
): Promise<RequestOutcome> {
  const [row] = await db.all<{ entity_id: string; detail_json: string }>(
    "SELECT entity_id, detail_json FROM audit_log WHERE entity_id = ? AND action = 'amend' AND json_extract(detail_json, '$.request_id') = ?",
    [invoiceId, requestId],
  );
  if (!row) return NOT_FOUND;
  const detail = parseJsonObject(row.detail_json);
  const difference = Number(detail.new_total_minor) - Number(detail.old_total_minor);
  return {
    found: true,
    data: {
      invoice: await loadInvoice(db, String(detail.new_id ?? "")),
      original_id: row.entity_id,
      difference: fromMinor(difference),
    },
  };
}

async function round(db: DbHandle, requestId: string): Promise<RequestOutcome> {
  const [row] = await db.all<{ order_id: string; round: number }>(
    "SELECT order_id, round FROM table_order_requests WHERE request_id = ?",
    [requestId],
  );
  if (!row) return NOT_FOUND;
  const order = await getTableOrder(db, row.order_id);
  return { found: true, data: { order, round: row.round, duplicate: true } };
}

export async function requestOutcome(
  db: DbHandle,
  message: { action?: unknown; request_id?: unknown; invoice_id?: unknown },
): Promise<RequestOutcome> {
  const id = typeof message.request_id === "string" ? message.request_id : "";
  if (!id) return NOT_FOUND;
  switch (message.action) {
    case "completeSaleFast": {
      const invoice = await loadInvoice(db, id);
      return invoice ? { found: true, data: { ok: true, duplicate: true, invoice } } : NOT_FOUND;
    }
    case "amendInvoice":
      return amendment(db, id, typeof message.invoice_id === "string" ? message.invoice_id : "");
    case "sendTableOrder":
      return round(db, id);
    case "insertClient": {
      const [known] = await db.all("SELECT 1 AS one FROM clients WHERE id = ?", [id]);
      return known ? { found: true, data: await clientRecord(db, id) } : NOT_FOUND;
    }
    default:
      throw new DomainError("UNKNOWN_OP", "عملية غير معروفة");
  }
}

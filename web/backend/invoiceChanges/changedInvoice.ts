/** What a void, an amendment and a return all start from: a reason and the invoice as stored. */
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { InvoiceLineRow, InvoiceRow } from "../invoices/invoiceRows";
import { getInvoiceRow } from "../sales/postSale";

/** The trimmed reason; REASON_REQUIRED with the given sentence when nothing is left. */
export function requiredReason(reason: unknown, message: string): string {
  const text = typeof reason === "string" ? reason.trim() : "";
  if (!text) throw new DomainError("REASON_REQUIRED", message);
  return text;
}

export async function invoiceOrNotFound(db: DbHandle, id: string): Promise<InvoiceRow> {
  const row = await getInvoiceRow(db, id);
  if (!row) throw new DomainError("NOT_FOUND", "الفاتورة غير موجودة");
  return row;
}

export function invoiceLines(db: DbHandle, invoiceId: string): Promise<InvoiceLineRow[]> {
  return db.all<InvoiceLineRow>(
    "SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
    [invoiceId],
  );
}

export const remainingMilli = (
  line: Pick<InvoiceLineRow, "qty_milli" | "returned_qty_milli">,
): number => line.qty_milli - line.returned_qty_milli;

export async function invoiceRowAfter(db: DbHandle, id: string): Promise<InvoiceRow> {
  const row = await getInvoiceRow(db, id);
  if (!row) throw new Error(`invoice ${id} vanished`);
  return row;
}

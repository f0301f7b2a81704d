/** Rows of a customer's account caused by an invoice: the credit sale itself and its reversals. */
import type { DbHandle } from "../../storage/dbHandle.types";

export interface InvoiceDebtRow {
  client_id: string;
  type: "debt" | "reversal";
  /** Signed: what the customer owes grows with a positive amount. */
  amount_minor: number;
  invoice_id: string;
  note: string;
  user_id: string;
  now: string;
}

export async function writeInvoiceDebt(db: DbHandle, row: InvoiceDebtRow): Promise<void> {
  await db.run(
    "INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
    [row.client_id, row.type, row.amount_minor, row.invoice_id, row.note, row.user_id, row.now],
  );
}

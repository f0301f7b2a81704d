/**
 * Voiding a posted invoice: what is left of its lines goes back to stock, a credit sale's
 * remaining debt is reversed, and the invoice is marked void for good. An amendment voids the
 * version it replaces with the same steps.
 */
import { writeAudit } from "../audit/auditLog";
import type { DbHandle } from "../../storage/dbHandle.types";
import { invoiceExtra } from "../invoices/invoiceForUi";
import type { InvoiceRow } from "../invoices/invoiceRows";
import { writeInvoiceDebt } from "../sales/invoiceDebt";
import { getLineRows } from "../sales/postSale";
import { moveStocks } from "../sales/stockMoves";
import {
  invoiceOrNotFound,
  invoiceRowAfter,
  remainingMilli,
  requiredReason,
} from "./changedInvoice";

export interface VoidOptions {
  reason: string;
  debtNote: string;
  user_id: string;
  now: string;
  /** Keys added to the invoice's extra fields. */
  extra?: Record<string, unknown>;
}

export async function applyVoid(
  db: DbHandle,
  invoice: InvoiceRow,
  options: VoidOptions,
): Promise<void> {
  const lines = await getLineRows(db, invoice.id);
  await moveStocks(
    db,
    lines
      .filter((line) => remainingMilli(line) > 0)
      .map((line) => ({
        product_id: line.product_id,
        delta_milli: remainingMilli(line),
        line_id: line.id,
      })),
    { reason: "void", invoice_id: invoice.id, user_id: options.user_id, now: options.now },
  );
  // The current total: every return already reversed its own refund.
  if (invoice.payment === "debt" && invoice.client_id && invoice.total_minor > 0) {
    await writeInvoiceDebt(db, {
      client_id: invoice.client_id,
      type: "reversal",
      amount_minor: -invoice.total_minor,
      invoice_id: invoice.id,
      note: options.debtNote,
      user_id: options.user_id,
      now: options.now,
    });
  }
  const extra = { ...invoiceExtra(invoice), ...(options.extra ?? {}) };
  await db.run(
    "UPDATE invoices SET status = 'void', voided_at = ?, voided_by = ?, void_reason = ?, extra_json = ? WHERE id = ?",
    [options.now, options.user_id, options.reason, JSON.stringify(extra), invoice.id],
  );
}

export interface VoidRequest {
  invoice_id: string;
  reason: unknown;
  user_id: string;
  now: string;
}

export interface VoidedInvoice {
  invoice: InvoiceRow;
  alreadyVoid: boolean;
}

export async function voidInvoice(db: DbHandle, request: VoidRequest): Promise<VoidedInvoice> {
  const reason = requiredReason(request.reason, "اكتب سبب الإلغاء");
  return db.transaction(async () => {
    const invoice = await invoiceOrNotFound(db, request.invoice_id);
    if (invoice.status === "void") return { invoice, alreadyVoid: true };
    await applyVoid(db, invoice, {
      reason,
      debtNote: `إلغاء فاتورة ${invoice.number}: ${reason}`,
      user_id: request.user_id,
      now: request.now,
    });
    await writeAudit(db, "void", "invoice", invoice.id, request.user_id, request.now, {
      reason,
      total_minor: invoice.total_minor,
    });
    return { invoice: await invoiceRowAfter(db, invoice.id), alreadyVoid: false };
  });
}

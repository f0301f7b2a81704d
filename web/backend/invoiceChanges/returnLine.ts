/**
 * Taking back part of one line of a posted invoice: the quantity goes back to stock, the offers
 * are applied again to what is left, the invoice's totals drop, and the difference is refunded.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { invoiceTotals } from "../../domain/sales/totals";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { InvoiceRow } from "../invoices/invoiceRows";
import { remainingLines } from "../offers/offerQueries";
import { repriceOffers } from "../offers/repriceOffers";
import { writeInvoiceDebt } from "../sales/invoiceDebt";
import { moveStock } from "../sales/stockMoves";
import {
  invoiceLines,
  invoiceOrNotFound,
  invoiceRowAfter,
  remainingMilli,
  requiredReason,
} from "./changedInvoice";

export interface ReturnRequest {
  invoice_id: string;
  line_id: string;
  qty_milli: number;
  reason: unknown;
  user_id: string;
  now: string;
}

export interface ReturnedLine {
  invoice: InvoiceRow;
  /** Negative when the smaller cart lost an offer worth more than what came back. */
  refund_minor: number;
}

export async function returnLine(db: DbHandle, request: ReturnRequest): Promise<ReturnedLine> {
  const reason = requiredReason(request.reason, "اكتب سبب الترجيع");
  const qty = request.qty_milli;
  if (!Number.isSafeInteger(qty) || qty <= 0)
    throw new DomainError("INVALID_QTY", "كمية الترجيع غير صحيحة");

  return db.transaction(async () => {
    const invoice = await invoiceOrNotFound(db, request.invoice_id);
    if (invoice.status === "void") throw new DomainError("VOID", "لا يمكن الترجيع من فاتورة ملغاة");
    const lines = await invoiceLines(db, invoice.id);
    const line = lines.find((candidate) => candidate.id === request.line_id);
    if (!line) throw new DomainError("LINE_NOT_FOUND", "السطر غير موجود في الفاتورة");
    if (qty > remainingMilli(line))
      throw new DomainError("OVER_RETURN", "الكمية أكبر من المتبقي في السطر");

    await db.run(
      "UPDATE invoice_lines SET returned_qty_milli = returned_qty_milli + ? WHERE id = ? AND invoice_id = ?",
      [qty, line.id, invoice.id],
    );
    await moveStock(
      db,
      line.product_id,
      qty,
      "return",
      invoice.id,
      line.id,
      request.user_id,
      request.now,
    );
    line.returned_qty_milli += qty;

    const repriced = await repriceOffers(db, invoice, await remainingLines(db, invoice.id));
    const totals = invoiceTotals(
      lines.map((each) => ({
        qty_milli: remainingMilli(each),
        unit_price_minor: each.unit_price_minor,
        unit_cost_minor: each.unit_cost_minor,
      })),
      {
        // A return never raises the discount.
        discount_minor: Math.min(repriced.discount_minor, invoice.discount_minor),
        vat_rate_pct: invoice.vat_rate_pct,
        rounding_step_minor: invoice.rounding_step_minor,
      },
    );
    const refund = invoice.total_minor - totals.total_minor;
    await db.run(
      `UPDATE invoices SET sub_total_minor = ?, discount_minor = ?, vat_minor = ?, rounding_minor = ?, total_minor = ?, profit_minor = ?,
         extra_json = ? WHERE id = ?`,
      [
        totals.sub_total_minor,
        totals.discount_minor,
        totals.vat_minor,
        totals.rounding_minor,
        totals.total_minor,
        totals.profit_minor,
        JSON.stringify(repriced.extra),
        invoice.id,
      ],
    );
    // A refund below 0 is owed by the customer: the account's rows keep their signs, so that is a debt.
    if (invoice.payment === "debt" && invoice.client_id && refund !== 0) {
      await writeInvoiceDebt(db, {
        client_id: invoice.client_id,
        type: refund > 0 ? "reversal" : "debt",
        amount_minor: -refund,
        invoice_id: invoice.id,
        note: `ترجيع من فاتورة ${invoice.number}: ${reason}`,
        user_id: request.user_id,
        now: request.now,
      });
    }
    await writeAudit(db, "return", "invoice", invoice.id, request.user_id, request.now, {
      line_id: line.id,
      qty_milli: qty,
      refund_minor: refund,
      reason,
    });
    return { invoice: await invoiceRowAfter(db, invoice.id), refund_minor: refund };
  });
}

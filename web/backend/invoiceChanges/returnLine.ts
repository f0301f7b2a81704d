/**
 * Taking back part of one line of a posted invoice: the quantity goes back to stock, the offers
 * are applied again to what is left, the invoice's totals drop, and the difference is refunded.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import {
  manualShare,
  SHARED_MANUAL_KEY,
  SHARED_OVER_KEY,
  sharedManual,
  withDiscountParts,
} from "../../domain/sales/discountParts";
import { offersWithin } from "../../domain/sales/evaluateOffers";
import { amountMinor } from "../../domain/money";
import { readNumber } from "../../domain/numbers";
import type { RecordedOffer } from "../../domain/sales/offerTypes";
import { type InvoiceTotals, invoiceTotals } from "../../domain/sales/totals";
import type { DbHandle } from "../../storage/dbHandle.types";
import { REFUNDED_KEY } from "../invoices/invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "../invoices/invoiceRows";
import { remainingLines } from "../offers/offerQueries";
import { type RepricedOffers, repriceOffers } from "../offers/repriceOffers";
import { writeInvoiceDebt } from "../sales/invoiceDebt";
import { moveStock } from "../sales/stockMoves";
import {
  invoiceLines,
  invoiceOrNotFound,
  invoiceRowAfter,
  remainingMilli,
  requiredReason,
} from "./changedInvoice";

const sumOf = (offers: readonly RecordedOffer[]): number =>
  offers.reduce((sum, offer) => sum + offer.amount_minor, 0);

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

/**
 * The invoice's figures once a return has taken goods back. Offers are applied again to what is
 * left, but never give more than the invoice holds now (a return never raises the discount). The
 * manual discount is shared over the goods in proportion to what they were charged before it,
 * their amounts less the offers on them: what is left keeps its share as the sale gave it, so the
 * goods returned take exactly theirs back, whatever was returned before and in whatever order,
 * and never more than they were charged (a gift given back refunds 0, never less). Only an offer
 * that needed the goods returned, lapsing, can leave the rest dearer than the refund. The
 * recorded offers and the manual part add up to the discount stored.
 */
function discountAfterReturn(
  invoice: InvoiceRow,
  lines: readonly InvoiceLineRow[],
  repriced: RepricedOffers,
): { totals: InvoiceTotals; extra: Record<string, unknown> } {
  const left = lines.map((line) => ({
    qty_milli: remainingMilli(line),
    unit_price_minor: line.unit_price_minor,
    unit_cost_minor: line.unit_cost_minor,
  }));
  const amountLeft = left.reduce(
    (sum, line) => sum + amountMinor(line.qty_milli, line.unit_price_minor),
    0,
  );
  const offersBefore = sumOf(repriced.before.offers);
  const offers = offersWithin(repriced.offers, Math.min(repriced.offers_minor, offersBefore));
  const chargedLeft = Math.max(0, amountLeft - sumOf(offers));
  const shared = sharedManual(
    repriced.extra,
    repriced.before.manual_minor,
    invoice.sub_total_minor - offersBefore,
  );
  const manual = Math.min(manualShare(shared.manual, shared.over, chargedLeft), chargedLeft);
  const totals = invoiceTotals(left, {
    discount_minor: sumOf(offers) + manual,
    vat_rate_pct: invoice.vat_rate_pct,
    rounding_step_minor: invoice.rounding_step_minor,
  });
  const extra = withDiscountParts(repriced.extra, { offers, manual_minor: manual });
  if (shared.manual > 0) {
    extra[SHARED_MANUAL_KEY] = shared.manual;
    extra[SHARED_OVER_KEY] = shared.over;
  }
  return { totals, extra };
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
    const { totals, extra } = discountAfterReturn(invoice, lines, repriced);
    const refund = invoice.total_minor - totals.total_minor;
    extra[REFUNDED_KEY] = readNumber(repriced.extra[REFUNDED_KEY]) + refund;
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
        JSON.stringify(extra),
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

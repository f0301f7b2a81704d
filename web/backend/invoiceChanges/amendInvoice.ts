/**
 * Amending a posted invoice: the current version is voided and a new revision is posted with the
 * corrected lines, keeping the sale's time, so reports count it on the day of the sale. Offers
 * are applied again by the rules that were in force at that time.
 */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { DISCOUNT_PART_KEYS, withDiscountParts } from "../../domain/sales/discountParts";
import { checkSaleLine } from "../../domain/sales/lineChecks";
import { offerLineOf } from "../../domain/sales/offerRecords";
import { nextRevision } from "../../domain/sales/revisions";
import { isSameSale } from "../../domain/sales/sameSale";
import { invoiceTotals } from "../../domain/sales/totals";
import type { DbHandle } from "../../storage/dbHandle.types";
import { omitKeys } from "../conventions";
import { REFUNDED_KEY } from "../invoices/invoiceForUi";
import type { InvoiceLineRow, InvoiceRow } from "../invoices/invoiceRows";
import { repriceOffers } from "../offers/repriceOffers";
import { getInvoiceRow, writeNewSale, type SaleLine } from "../sales/postSale";
import { invoiceLines, invoiceOrNotFound, invoiceRowAfter, remainingMilli } from "./changedInvoice";
import { applyVoid } from "./voidInvoice";

export interface AmendedLine extends SaleLine {
  /** The line of the amended version this one corrects; its stored cost is kept. */
  source_line_id?: string | null;
}

export interface AmendRequest {
  invoice_id: string;
  lines: AmendedLine[];
  reason?: unknown;
  user_id: string;
  now: string;
  /** The linked till the amendment came from; absent or 0 for the main till. */
  device_no?: number;
  /** The till's id of this request, kept so the till can find the amendment if its answer is lost. */
  request_id?: string;
}

export interface AmendedInvoice {
  invoice: InvoiceRow;
  original: InvoiceRow;
  difference_minor: number;
}

const DEFAULT_REASON = "تعديل";
/** Keys of the old version only; a revision is a new sale whose discount parts are its own. */
const KEPT_OFF_THE_REVISION: ReadonlySet<string> = new Set([
  "amended_by",
  "amended_at",
  REFUNDED_KEY,
  ...DISCOUNT_PART_KEYS,
]);

function unchanged(
  invoice: InvoiceRow,
  current: InvoiceLineRow[],
  requested: readonly AmendedLine[],
): boolean {
  return isSameSale(
    {
      payment: invoice.payment,
      lines: current.map((line) => ({
        product_id: line.product_id,
        qty_milli: remainingMilli(line),
        unit_price_minor: line.unit_price_minor,
        modifiers: line.modifiers_json,
      })),
    },
    {
      payment: invoice.payment,
      lines: requested.map((line) => ({ ...line, modifiers: line.modifiers ?? [] })),
    },
  );
}

/** The given cost, else the cost stored on the corrected line of this same invoice, else the product's (by posting). */
function withCosts(
  requested: readonly AmendedLine[],
  stored: readonly InvoiceLineRow[],
): SaleLine[] {
  const costs = new Map(stored.map((line) => [line.id, line.unit_cost_minor]));
  return requested.map(({ source_line_id, ...line }) => {
    const kept = source_line_id ? costs.get(source_line_id) : undefined;
    return line.unit_cost_minor === undefined && kept !== undefined
      ? { ...line, unit_cost_minor: kept }
      : line;
  });
}

export async function amendInvoice(db: DbHandle, request: AmendRequest): Promise<AmendedInvoice> {
  if (request.lines.length === 0)
    throw new DomainError("EMPTY_CART", "الفاتورة بلا أصناف. لإلغائها استخدم زر الإلغاء.");
  for (const line of request.lines) checkSaleLine(line);
  const reason =
    (typeof request.reason === "string" ? request.reason.trim() : "") || DEFAULT_REASON;

  return db.transaction(async () => {
    const invoice = await invoiceOrNotFound(db, request.invoice_id);
    if (invoice.status === "void") throw new DomainError("VOID", "الفاتورة ملغاة أو عُدّلت من قبل");
    const stored = await invoiceLines(db, invoice.id);
    const current = stored.filter((line) => remainingMilli(line) > 0);
    if (unchanged(invoice, current, request.lines))
      throw new DomainError("NO_CHANGE", "لم يتغيّر شيء في الفاتورة");

    const repriced = await repriceOffers(db, invoice, request.lines.map(offerLineOf));
    // The revision keeps the manual part the invoice has now (a return shrank it by the share of
    // the goods it took back), beside the offers its lines get; both add up to its discount.
    const subTotal = invoiceTotals(request.lines).sub_total_minor;
    const manual = Math.min(
      repriced.before.manual_minor,
      Math.max(0, subTotal - repriced.offers_minor),
    );
    const next = nextRevision(invoice.id, repriced.extra);
    if (await getInvoiceRow(db, next.id))
      throw new DomainError("ID_CONFLICT", "رقم النسخة المعدّلة مستخدم");

    await applyVoid(db, invoice, {
      reason,
      debtNote: `تعديل فاتورة ${invoice.number}`,
      user_id: request.user_id,
      now: request.now,
      extra: { amended_by: next.id, amended_at: request.now },
    });
    const posted = await writeNewSale(db, {
      id: next.id,
      lines: withCosts(request.lines, stored),
      payment: invoice.payment,
      client_id: invoice.client_id,
      discount_minor: repriced.offers_minor + manual,
      vat_rate_pct: invoice.vat_rate_pct,
      rounding_step_minor: invoice.rounding_step_minor,
      notes: invoice.notes,
      extra: {
        ...withDiscountParts(omitKeys(repriced.extra, KEPT_OFF_THE_REVISION), {
          offers: repriced.offers,
          manual_minor: manual,
        }),
        amends: invoice.id,
        amends_number: invoice.number,
        amend_root: next.root,
        revision: next.revision,
        amended_at: request.now,
      },
      user_id: request.user_id,
      now: request.now,
      created_at: invoice.created_at,
    });

    const difference = posted.invoice.total_minor - invoice.total_minor;
    await writeAudit(db, "amend", "invoice", invoice.id, request.user_id, request.now, {
      new_id: next.id,
      old_total_minor: invoice.total_minor,
      new_total_minor: posted.invoice.total_minor,
      reason,
      ...(request.device_no ? { device_no: request.device_no } : {}),
      ...(request.request_id ? { request_id: request.request_id } : {}),
    });
    return {
      invoice: posted.invoice,
      original: await invoiceRowAfter(db, invoice.id),
      difference_minor: difference,
    };
  });
}

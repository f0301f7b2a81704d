// What the cart adds up to: offers, the manual discount, VAT and the rounding of the total. It is
// worked out in hundredths by the very functions posting uses, from the same figures the sale
// sends, so what the cashier reads is what the invoice stores.
import { DomainError } from "../../domain/errors";
import { milliOrNaN, minorOrNaN } from "../../domain/money";
import { readNumber } from "../../domain/numbers";
import { evaluateOffers, type EvaluableOffer } from "../../domain/sales/evaluateOffers";
import { offerLineOf } from "../../domain/sales/offerRecords";
import { isActiveAt, type OfferPeriod } from "../../domain/sales/offerState";
import type { OfferEvaluation } from "../../domain/sales/offerTypes";
import { type InvoiceTotals, invoiceTotals } from "../../domain/sales/totals";
import type { CartLine } from "./cartLines";

export type LoadedOffer = EvaluableOffer & OfferPeriod;

export interface CartSummaryInput {
  lines: readonly CartLine[];
  offers: readonly LoadedOffer[];
  /** Pounds. */
  discount: unknown;
  vatRate: unknown;
  /** Pounds. */
  roundingStep: unknown;
  /** ISO time the offers are judged at. */
  at: string;
}

export interface CartSummary {
  evaluation: OfferEvaluation;
  /** The invoice's figures as posting stores them, in hundredths. */
  totals: InvoiceTotals;
  /** The manual discount the invoice keeps beside its offers, in hundredths: what is typed, at most what the offers left. */
  manualDiscountMinor: number;
  vatRate: number;
  /** Pounds: the amount due, `totals.total_minor` ÷ 100. */
  grandTotal: number;
  /** Why the cart cannot be stored as it stands (an amount too large to count exactly); null when it can. */
  refusal: string | null;
}

const NO_TOTALS: InvoiceTotals = {
  sub_total_minor: 0,
  discount_minor: 0,
  vat_minor: 0,
  rounding_minor: 0,
  total_minor: 0,
  profit_minor: 0,
};

/** A figure in hundredths as the sale payload's reader takes it; what it would refuse counts as 0 here. */
const minorOrZero = (value: unknown): number => {
  const minor = minorOrNaN(value);
  return Number.isNaN(minor) ? 0 : minor;
};

/** Pounds of a stored figure. */
export const pounds = (minor: number): number => minor / 100;

export function summarizeCart({
  lines,
  offers,
  discount,
  vatRate,
  roundingStep,
  at,
}: CartSummaryInput): CartSummary {
  // Each line in stored units, converted exactly as the sale's reader converts the line it is sent.
  const stored = lines.map((line) => ({
    product_id: line.product_id || null,
    qty_milli: milliOrNaN(line.qty),
    unit_price_minor: minorOrNaN(line.price),
    unit_cost_minor: minorOrZero(line.buy),
    modifiers: line.modifiers,
  }));
  const rate = readNumber(vatRate);
  try {
    const evaluation = evaluateOffers(
      stored.map(offerLineOf),
      offers.filter((offer) => isActiveAt(offer, at)),
    );
    const subTotal = invoiceTotals(stored).sub_total_minor;
    // Posting caps offers and manual discount together at the subtotal; the manual part is
    // what is left beside the offers, so both parts add up to the discount stored.
    const manual = Math.min(
      Math.max(0, minorOrZero(discount)),
      Math.max(0, subTotal - evaluation.total_minor),
    );
    const totals = invoiceTotals(stored, {
      discount_minor: manual + evaluation.total_minor,
      vat_rate_pct: rate,
      rounding_step_minor: Math.max(0, minorOrZero(roundingStep)),
    });
    return {
      evaluation,
      totals,
      manualDiscountMinor: manual,
      vatRate: rate,
      grandTotal: pounds(totals.total_minor),
      refusal: null,
    };
  } catch (error) {
    if (!(error instanceof DomainError)) throw error;
    return {
      evaluation: { applied: [], total_minor: 0 },
      totals: NO_TOTALS,
      manualDiscountMinor: 0,
      vatRate: rate,
      grandTotal: 0,
      refusal: error.message,
    };
  }
}

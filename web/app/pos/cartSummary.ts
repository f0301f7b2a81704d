// What the cart adds up to: offers, the manual discount, VAT and the rounding of the total.
import { round2, roundUpToStep } from "../../domain/money";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import { evaluateOffers, type EvaluableOffer } from "../../domain/sales/evaluateOffers";
import { baseUnitPrice } from "../../domain/sales/offerRecords";
import { isActiveAt, type OfferPeriod } from "../../domain/sales/offerState";
import type { OfferEvaluation } from "../../domain/sales/offerTypes";
import { type CartTotals, cartTotals } from "../../domain/sales/totals";
import type { CartLine } from "./cartLines";

export type LoadedOffer = EvaluableOffer & OfferPeriod;

export interface CartSummaryInput {
  lines: readonly CartLine[];
  offers: readonly LoadedOffer[];
  discount: unknown;
  vatRate: unknown;
  roundingStep: unknown;
  /** ISO time the offers are judged at. */
  at: string;
}

export interface CartSummary {
  evaluation: OfferEvaluation;
  /** Pounds. */
  offersTotal: number;
  totals: CartTotals;
  /** The part of the clamped discount that is not offers. */
  manualDiscount: number;
  grandTotal: number;
  roundingAmount: number;
}

export function summarizeCart({
  lines,
  offers,
  discount,
  vatRate,
  roundingStep,
  at,
}: CartSummaryInput): CartSummary {
  const evaluation = evaluateOffers(
    lines.map((line) => {
      const unitMinor = roundHalfUp(readNumber(line.price) * 100);
      return {
        product_id: line.product_id || null,
        qty_milli: roundHalfUp(readNumber(line.qty) * 1000),
        unit_minor: unitMinor,
        base_minor: baseUnitPrice(unitMinor, line.modifiers),
      };
    }),
    offers.filter((offer) => isActiveAt(offer, at)),
  );
  const offersTotal = evaluation.total_minor / 100;
  const totals = cartTotals(lines, readNumber(discount) + offersTotal, vatRate);
  const manualDiscount = Math.max(0, round2(totals.disc_amt - offersTotal));
  const grandTotal = roundUpToStep(totals.total, roundingStep);
  return {
    evaluation,
    offersTotal,
    totals,
    manualDiscount,
    grandTotal,
    roundingAmount: round2(grandTotal - totals.total),
  };
}

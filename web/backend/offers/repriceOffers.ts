/** The offers of a posted invoice applied again after a return or an amendment changed its lines. */
import { discountParts } from "../../domain/sales/discountParts";
import { evaluateOffers } from "../../domain/sales/evaluateOffers";
import { recordedOffers, toRecordedOffers } from "../../domain/sales/offerRecords";
import type { OfferCartLine, RecordedOffer } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import { invoiceExtra } from "../invoices/invoiceForUi";
import { offersForInvoice } from "./offerQueries";

export interface RepricedOffers {
  /** The offers the changed lines get, by the rules in force at the sale's time. */
  offers: RecordedOffer[];
  offers_minor: number;
  /** The invoice's discount parts as they stand before the change. */
  before: { offers: RecordedOffer[]; manual_minor: number };
  /** The invoice's extra fields as stored. */
  extra: Record<string, unknown>;
}

interface RepricedInvoice {
  discount_minor: number;
  created_at: string;
  extra_json: string;
}

export async function repriceOffers(
  db: DbHandle,
  invoice: RepricedInvoice,
  lines: OfferCartLine[],
): Promise<RepricedOffers> {
  const extra = invoiceExtra(invoice);
  const before = discountParts(extra, invoice.discount_minor);
  const candidates = await offersForInvoice(
    db,
    invoice.created_at,
    recordedOffers(extra).map((offer) => offer.id),
  );
  if (candidates.length === 0) return { offers: [], offers_minor: 0, before, extra };
  const evaluation = evaluateOffers(lines, candidates);
  return {
    offers: toRecordedOffers(evaluation.applied),
    offers_minor: evaluation.total_minor,
    before,
    extra,
  };
}

/** The offers of a posted invoice applied again after a return or an amendment changed its lines. */
import { evaluateOffers } from "../../domain/sales/evaluateOffers";
import { recordedOffers, toRecordedOffers } from "../../domain/sales/offerRecords";
import type { OfferCartLine, RecordedOffer } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import { omitKeys } from "../conventions";
import { invoiceExtra } from "../invoices/invoiceForUi";
import { offersForInvoice } from "./offerQueries";

export interface RepricedOffers {
  discount_minor: number;
  extra: Record<string, unknown>;
  offers: RecordedOffer[];
}

const OFFER_EXTRA_KEYS: ReadonlySet<string> = new Set(["offers", "manual_discount_minor"]);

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
  const recorded = recordedOffers(extra);
  const candidates = await offersForInvoice(
    db,
    invoice.created_at,
    recorded.map((offer) => offer.id),
  );
  if (candidates.length === 0 && recorded.length === 0) {
    return { discount_minor: invoice.discount_minor, extra, offers: [] };
  }

  const manual = Number.isInteger(extra.manual_discount_minor)
    ? (extra.manual_discount_minor as number)
    : Math.max(
        0,
        invoice.discount_minor - recorded.reduce((sum, offer) => sum + offer.amount_minor, 0),
      );
  const evaluation = evaluateOffers(lines, candidates);
  const offers = toRecordedOffers(evaluation.applied);

  const rest = omitKeys(extra, OFFER_EXTRA_KEYS);
  const nextExtra: Record<string, unknown> =
    offers.length > 0 ? { ...rest, offers, manual_discount_minor: manual } : rest;
  return { discount_minor: manual + evaluation.total_minor, extra: nextExtra, offers };
}

/** Where an offer stands at a time. Times are ISO-8601 UTC texts, so text order is time order. */
import type { OfferState } from "./offerTypes";

export interface OfferPeriod {
  starts_at: string;
  ends_at: string | null;
  stopped_at: string | null;
}

export function offerState(offer: OfferPeriod, at: string): OfferState {
  if (offer.stopped_at && offer.stopped_at <= at) return "stopped";
  if (at < offer.starts_at) return "scheduled";
  if (offer.ends_at && offer.ends_at <= at) return "ended";
  return "active";
}

export function isActiveAt(offer: OfferPeriod, at: string): boolean {
  return (
    offer.starts_at <= at &&
    (!offer.ends_at || at < offer.ends_at) &&
    (!offer.stopped_at || at < offer.stopped_at)
  );
}

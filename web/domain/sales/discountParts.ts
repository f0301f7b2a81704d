/**
 * An invoice's discount in its two parts, offers and the cashier's manual discount, as its
 * `extra_json` records them; the parts always add up to the stored `discount_minor`. A return
 * shares the manual part over the goods in proportion to what they were charged before it (their
 * amounts less their offers), so what is left pays its own share whatever was returned before,
 * and in whatever order, and goods given back never take back more discount than they cost.
 */
import { offersWithin } from "./evaluateOffers";
import { recordedOffers } from "./offerRecords";
import type { RecordedOffer } from "./offerTypes";

export interface DiscountParts {
  offers: RecordedOffer[];
  manual_minor: number;
}

/** The extra keys of the parts; the share keys are kept only while returns share the manual part. */
export const MANUAL_KEY = "manual_discount_minor";
export const SHARED_MANUAL_KEY = "manual_shared_minor";
export const SHARED_OVER_KEY = "manual_shared_over_minor";
export const DISCOUNT_PART_KEYS: ReadonlySet<string> = new Set([
  "offers",
  MANUAL_KEY,
  SHARED_MANUAL_KEY,
  SHARED_OVER_KEY,
]);

const sumOf = (offers: readonly RecordedOffer[]): number =>
  offers.reduce((sum, offer) => sum + offer.amount_minor, 0);

const wholeAtLeastZero = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value >= 0;

/**
 * The parts of a stored discount. The recorded manual part when there is one; else (an invoice
 * of before it was always recorded) what the recorded offers leave of the discount. Offers that
 * add up to more than the discount (left so by an older return) are lowered to fit it.
 */
export function discountParts(
  extra: Record<string, unknown>,
  discountMinor: number,
): DiscountParts {
  const discount = Math.max(0, discountMinor);
  const recorded = extra[MANUAL_KEY];
  const manual = wholeAtLeastZero(recorded)
    ? Math.min(recorded, discount)
    : Math.max(0, discount - sumOf(recordedOffers(extra)));
  return { offers: offersWithin(recordedOffers(extra), discount - manual), manual_minor: manual };
}

/** The extra with the parts written in: offers when any, the manual part when any or beside offers. */
export function withDiscountParts(
  extra: Record<string, unknown>,
  parts: DiscountParts,
): Record<string, unknown> {
  const next: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(extra)) {
    if (key !== "offers" && key !== MANUAL_KEY) next[key] = value;
  }
  if (parts.offers.length > 0) next.offers = parts.offers;
  if (parts.offers.length > 0 || parts.manual_minor > 0) next[MANUAL_KEY] = parts.manual_minor;
  return next;
}

/**
 * round(manual × left ÷ over), halves up, counted exactly: the manual share of goods charged
 * `left` before the manual discount, out of `over` for all the goods it was given on.
 */
export function manualShare(manual: number, over: number, left: number): number {
  if (manual <= 0 || over <= 0 || left <= 0) return 0;
  if (left >= over) return manual;
  const twice = 2n * BigInt(manual) * BigInt(left) + BigInt(over);
  return Number(twice / (2n * BigInt(over)));
}

/**
 * The manual discount a return shares, and what the goods were charged before it, which it is
 * shared over: as the first return fixed them, else the invoice's manual part and its goods'
 * amount less its offers before this return.
 */
export function sharedManual(
  extra: Record<string, unknown>,
  manualNow: number,
  chargedBefore: number,
): { manual: number; over: number } {
  const manual = extra[SHARED_MANUAL_KEY];
  const over = extra[SHARED_OVER_KEY];
  if (wholeAtLeastZero(manual) && wholeAtLeastZero(over)) return { manual, over };
  return { manual: manualNow, over: Math.max(0, chargedBefore) };
}

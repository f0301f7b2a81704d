/** Offers as invoices keep them, and the base price that offers discount. */
import { readNumber, roundHalfUp } from "../numbers";
import type { AppliedOffer, OfferCartLine, RecordedOffer } from "./offerTypes";
import { isPlainObject, plainObject } from "../json";

/** Unit price less the modifiers' surcharges (modifier prices are pounds), never below 0. */
export function baseUnitPrice(unitMinor: number, modifiers: unknown): number {
  const extras = Array.isArray(modifiers)
    ? modifiers.reduce<number>(
        (sum, modifier) => sum + roundHalfUp(readNumber(modifierPrice(modifier)) * 100),
        0,
      )
    : 0;
  return Math.max(0, unitMinor - extras);
}

/** A sale line in stored units as offers see it: its unit price, and that price without extras. */
export function offerLineOf(line: {
  product_id: string | null;
  qty_milli: number;
  unit_price_minor: number;
  modifiers?: unknown;
}): OfferCartLine {
  return {
    product_id: line.product_id || null,
    qty_milli: line.qty_milli,
    unit_minor: line.unit_price_minor,
    base_minor: baseUnitPrice(line.unit_price_minor, line.modifiers),
  };
}

function modifierPrice(modifier: unknown): unknown {
  return plainObject(modifier).price;
}

function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

/** The usable entries of an invoice's `extra_json.offers`. */
export function recordedOffers(extra: unknown): RecordedOffer[] {
  const offers = plainObject(extra).offers;
  if (!Array.isArray(offers)) return [];
  const out: RecordedOffer[] = [];
  for (const entry of offers) {
    if (!isPlainObject(entry)) continue;
    const { id, kind, name, amount_minor } = entry;
    const offer = {
      id: asText(id),
      kind: asText(kind),
      name: asText(name),
      amount_minor: typeof amount_minor === "number" ? roundHalfUp(readNumber(amount_minor)) : 0,
    };
    if (offer.id && offer.amount_minor > 0) out.push(offer);
  }
  return out;
}

export function toRecordedOffers(applied: AppliedOffer[]): RecordedOffer[] {
  return applied.map(({ id, kind, name, amount_minor }) => ({ id, kind, name, amount_minor }));
}

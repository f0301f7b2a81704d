/**
 * Whether a sale sent again under a known invoice id is the sale already stored. A retried or
 * replayed call sends the very same sale; anything else is a different sale that must not be
 * answered as saved.
 */

export interface ComparableLine {
  product_id: string | null;
  qty_milli: number;
  unit_price_minor: number;
  /** The line's modifiers as a value (a request) or as stored JSON text. */
  modifiers: unknown;
}

export interface ComparableSale {
  payment: string;
  lines: readonly ComparableLine[];
}

function parsedModifiers(modifiers: unknown): unknown {
  if (typeof modifiers !== "string") return modifiers ?? [];
  try {
    return JSON.parse(modifiers);
  } catch {
    return modifiers;
  }
}

/** JSON with object members sorted by name, so that key order never makes two values differ. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(",")}]`;
  if (value !== null && typeof value === "object") {
    const members = Object.entries(value as Record<string, unknown>)
      .filter(([, member]) => member !== undefined)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${members.map(([name, member]) => `${JSON.stringify(name)}:${canonicalJson(member)}`).join(",")}}`;
  }
  return JSON.stringify(value ?? null);
}

function sameLine(a: ComparableLine, b: ComparableLine): boolean {
  return (
    (a.product_id ?? null) === (b.product_id ?? null) &&
    a.qty_milli === b.qty_milli &&
    a.unit_price_minor === b.unit_price_minor &&
    canonicalJson(parsedModifiers(a.modifiers)) === canonicalJson(parsedModifiers(b.modifiers))
  );
}

/** Same payment and, position by position, the same product, quantity, unit price and modifiers. */
export function isSameSale(stored: ComparableSale, sent: ComparableSale): boolean {
  return (
    stored.payment === sent.payment &&
    stored.lines.length === sent.lines.length &&
    stored.lines.every((line, position) => sameLine(line, sent.lines[position]))
  );
}

/** What decides a stored sale beside its payment and lines. */
interface SaleTerms extends ComparableSale {
  client_id: string | null;
  vat_rate_pct: number;
  rounding_step_minor: number;
}

export interface StoredSale extends SaleTerms {
  sub_total_minor: number;
  /** Manual discount and offers, as stored. */
  discount_minor: number;
  /** The total of the offers the invoice keeps. */
  offers_minor: number;
  /** A return reprices the stored discounts, so they no longer show what was sent. */
  has_returns: boolean;
}

export interface SentSale extends SaleTerms {
  manual_discount_minor: number;
  /** The offers total the sender states; null when it states none, as the offers then follow from the lines and the sale's time. */
  offers_minor: number | null;
}

/** The same lines and payment, debtor, VAT rate, rounding step, manual discount and offers. */
export function isSameResentSale(stored: StoredSale, sent: SentSale): boolean {
  if (!isSameSale(stored, sent)) return false;
  if ((stored.client_id ?? null) !== (sent.client_id ?? null)) return false;
  if (
    stored.vat_rate_pct !== sent.vat_rate_pct ||
    stored.rounding_step_minor !== sent.rounding_step_minor
  )
    return false;
  if (stored.has_returns) return true;
  if (sent.offers_minor !== null && sent.offers_minor !== stored.offers_minor) return false;
  // Posting caps the whole discount at the subtotal; compare what it would have stored.
  const discount = sent.manual_discount_minor + (sent.offers_minor ?? stored.offers_minor);
  return Math.min(Math.max(discount, 0), stored.sub_total_minor) === stored.discount_minor;
}

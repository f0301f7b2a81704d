/**
 * Whether a sale sent again under a known invoice id is the sale already stored. A retried or
 * replayed call sends the very same lines; anything else is a different sale that must not be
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

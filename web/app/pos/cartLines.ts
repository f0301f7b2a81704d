// Cart lines of the sales screen: adding, merging, quantities, and the part not yet sent to a table.
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseQty, round2 } from "../../domain/money";
import type { CartLine as SaleCartLine } from "../../domain/sales/cartLine.types";
import { readNumber } from "../../domain/numbers";
import { type Modifier, modifiersKey } from "../shared/modifiers";

/** The screen's cart line; its extras always carry an id. */
export type CartLine = SaleCartLine<Modifier>;

export function lineOfProduct(
  product: ProductRecord,
  qty: number,
  modifiers: Modifier[] = [],
): CartLine {
  const sell = readNumber(product.sell);
  const extras = modifiers.reduce((sum, modifier) => sum + readNumber(modifier.price), 0);
  return {
    product_id: product.id,
    code: product.code ?? "",
    name: product.name,
    qty: parseQty(qty),
    unit: product.unit,
    base_price: sell,
    price: round2(sell + extras),
    buy: readNumber(product.buy),
    modifiers,
  };
}

/** One line: the same product at the same price with the same modifiers, as a table keeps it. */
export function sameLine(
  a: Pick<CartLine, "product_id" | "price" | "modifiers">,
  b: Pick<CartLine, "product_id" | "price" | "modifiers">,
): boolean {
  return (
    a.product_id === b.product_id &&
    Math.round(a.price * 100) === Math.round(b.price * 100) &&
    modifiersKey(a.modifiers) === modifiersKey(b.modifiers)
  );
}

/** The same line again raises it; anything else, a new price included, is a new line. */
export function addToCart(lines: readonly CartLine[], line: CartLine): CartLine[] {
  const index = lines.findIndex((existing) => sameLine(existing, line));
  if (index < 0) return [...lines, line];
  return lines.map((existing, at) =>
    at === index ? { ...existing, qty: parseQty(existing.qty + line.qty) } : existing,
  );
}

/** A quantity of 0 or less removes the line. */
export function setLineQty(lines: readonly CartLine[], index: number, qty: unknown): CartLine[] {
  const value = parseQty(qty);
  if (value <= 0) return lines.filter((_, at) => at !== index);
  return lines.map((line, at) => (at === index ? { ...line, qty: value } : line));
}

export function removeLine(lines: readonly CartLine[], index: number): CartLine[] {
  return lines.filter((_, at) => at !== index);
}

/** How much of each product the cart holds, for the tiles' badges. */
export function qtyByProduct(lines: readonly CartLine[]): Map<string, number> {
  const totals = new Map<string, number>();
  for (const line of lines)
    totals.set(line.product_id, parseQty((totals.get(line.product_id) ?? 0) + line.qty));
  return totals;
}

/**
 * Each line's quantity beyond what the table order already holds of the same line; the held
 * side may list a line more than once (the order's items, then a round still out).
 */
export function unsentLines(lines: readonly CartLine[], sent: readonly CartLine[]): CartLine[] {
  const left = sent.map((line) => ({ ...line }));
  const unsent: CartLine[] = [];
  for (const line of lines) {
    let rest = line.qty;
    for (const match of left) {
      if (rest <= 0) break;
      if (match.qty <= 0 || !sameLine(match, line)) continue;
      const already = Math.min(match.qty, rest);
      match.qty = parseQty(match.qty - already);
      rest = parseQty(rest - already);
    }
    if (rest > 0) unsent.push({ ...line, qty: rest });
  }
  return unsent;
}

/** The kitchen note of a line, if it has one. */
export function noteOf(line: Pick<CartLine, "modifiers">): string {
  return line.modifiers.find((modifier) => modifier.note)?.name ?? "";
}

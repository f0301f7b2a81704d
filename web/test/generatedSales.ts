// Generated offers and invoices for property tests of sales: offers of every kind over a case's
// own products, each case in a time window of its own so earlier cases' offers are over.
import fc from "fast-check";
import type { DbHandle } from "../storage/dbHandle.types";

/** An offer over product indexes; `insertGeneratedOffers` puts the case's own product ids in. */
export interface GeneratedOffer {
  kind: "price" | "quantity" | "combo" | "invoice";
  rule: Record<string, unknown>;
}

/** The highest figures generated offers use. */
export interface OfferLimits {
  /** A fixed price, a quantity's price and a combo's price, in hundredths. */
  price_minor: number;
  buy_milli: number;
  /** An invoice offer's lowest total, in hundredths. */
  min_total_minor: number;
  /** An invoice offer's amount, in hundredths. */
  amount_minor: number;
}

/** Offers of every kind and rule over products 0, 1 and 2. */
export function generatedOffer(limits: OfferLimits): fc.Arbitrary<GeneratedOffer> {
  const productIndex = fc.integer({ min: 0, max: 2 });
  const price = fc.integer({ min: 0, max: limits.price_minor });
  const buy = fc.integer({ min: 250, max: limits.buy_milli });
  const minTotal = fc.integer({ min: 0, max: limits.min_total_minor });
  return fc.oneof(
    fc.record({
      kind: fc.constant("price" as const),
      rule: fc.oneof(
        fc.record({ product_id: productIndex, percent: fc.integer({ min: 1, max: 100 }) }),
        fc.record({ product_id: productIndex, price_minor: price }),
      ),
    }),
    fc.record({
      kind: fc.constant("quantity" as const),
      rule: fc.oneof(
        fc.record({
          product_id: productIndex,
          buy_milli: buy,
          free_milli: fc.integer({ min: 250, max: 1_000 }),
        }),
        fc.record({ product_id: productIndex, buy_milli: buy, pay_minor: price }),
      ),
    }),
    fc.record({
      kind: fc.constant("combo" as const),
      rule: fc.record({
        items: fc.constant([
          { product_id: 0, qty_milli: 1_000 },
          { product_id: 1, qty_milli: 500 },
        ]),
        price_minor: price,
      }),
    }),
    fc.record({
      kind: fc.constant("invoice" as const),
      rule: fc.oneof(
        fc.record({ min_total_minor: minTotal, percent: fc.integer({ min: 1, max: 100 }) }),
        fc.record({
          min_total_minor: minTotal,
          amount_minor: fc.integer({ min: 1, max: limits.amount_minor }),
        }),
      ),
    }),
  );
}

const START = Date.parse("2026-03-01T08:00:00.000Z");

/** The minute of case `n`, and the minute around it its offers run. */
export function caseWindow(n: number): { at: Date; from: string; until: string } {
  const at = new Date(START + n * 60_000);
  return {
    at,
    from: new Date(at.getTime() - 30_000).toISOString(),
    until: new Date(at.getTime() + 30_000).toISOString(),
  };
}

/** Stores case `n`'s offers, running through its window, over its products `productId(index)`. */
export async function insertGeneratedOffers(
  db: DbHandle,
  n: number,
  specs: GeneratedOffer[],
  productId: (index: number) => string,
): Promise<void> {
  const { from, until } = caseWindow(n);
  for (const [index, offer] of specs.entries()) {
    const rule = JSON.stringify(offer.rule, (key, value) =>
      key === "product_id" && typeof value === "number" ? productId(value) : value,
    );
    await db.run(
      "INSERT INTO offers (id, kind, name, rule_json, starts_at, ends_at, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, 'U1', ?)",
      [`OF${n}-${index}`, offer.kind, `عرض ${index}`, rule, from, until, from],
    );
  }
}

/** An invoice row's stored figures. */
export interface InvoiceFigures {
  [column: string]: unknown;
  sub_total_minor: number;
  discount_minor: number;
  vat_minor: number;
  rounding_minor: number;
  total_minor: number;
  extra_json: string;
}

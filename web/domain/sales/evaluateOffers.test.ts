import { describe, expect, it } from "vitest";
import { evaluateOffers, type EvaluableOffer } from "./evaluateOffers";
import { baseUnitPrice } from "./offerRecords";
import type { OfferCartLine } from "./offerTypes";

const PRICE = { A: 60_000, B: 50_000, C: 10_000 } as const;

function line(
  productId: keyof typeof PRICE | null,
  units: number,
  unitMinor?: number,
  modifiers: unknown[] = [],
): OfferCartLine {
  const unit = unitMinor ?? (productId ? PRICE[productId] : 1_000);
  return {
    product_id: productId,
    qty_milli: units * 1000,
    unit_minor: unit,
    base_minor: baseUnitPrice(unit, modifiers),
  };
}

let serial = 0;
function offer(kind: string, rule: unknown, id = `OF${++serial}`): EvaluableOffer {
  return { id, kind, name: `عرض ${id}`, rule };
}

const combo = (price_minor: number, ...items: [string, number][]) =>
  offer("combo", {
    items: items.map(([product_id, units]) => ({ product_id, qty_milli: units * 1000 })),
    price_minor,
  });
const priceOff = (
  product_id: string,
  rule: { percent?: number; price_minor?: number },
  id?: string,
) => offer("price", { product_id, ...rule }, id);
const quantityDeal = (
  product_id: string,
  rule: { buy_milli: number; free_milli?: number; pay_minor?: number },
) => offer("quantity", { product_id, ...rule });
const invoiceOff = (
  rule: { min_total_minor?: number; percent?: number; amount_minor?: number },
  id?: string,
) => offer("invoice", rule, id);

type Expected = [kind: string, amount: number, productIds: string[]][];

describe("evaluateOffers", () => {
  it.each<[string, OfferCartLine[], EvaluableOffer[], Expected]>([
    [
      "a combo takes one set; a price offer then gets only the A left",
      [line("A", 2), line("B", 1)],
      [combo(100_000, ["A", 1], ["B", 1]), priceOff("A", { percent: 10 })],
      [
        ["combo", 10_000, ["A", "B"]],
        ["price", 6_000, ["A"]],
      ],
    ],
    [
      "a combo applies once per full set",
      [line("A", 3), line("B", 2)],
      [combo(100_000, ["A", 1], ["B", 1])],
      [["combo", 20_000, ["A", "B"]]],
    ],
    [
      "a combo missing one of its items gives nothing",
      [line("A", 2)],
      [combo(100_000, ["A", 1], ["B", 1])],
      [],
    ],
    [
      "a combo that saves nothing is not applied",
      [line("A", 1), line("B", 1)],
      [combo(110_000, ["A", 1], ["B", 1])],
      [],
    ],
    [
      "a later combo sees only what the earlier one left",
      [line("A", 1), line("B", 1), line("C", 1)],
      [combo(100_000, ["A", 1], ["B", 1]), combo(60_000, ["A", 1], ["C", 1])],
      [["combo", 10_000, ["A", "B"]]],
    ],
    [
      "buy 2 get 1 free on 7 pieces: two groups, the seventh left for a price offer",
      [line("C", 7)],
      [quantityDeal("C", { buy_milli: 2000, free_milli: 1000 }), priceOff("C", { percent: 50 })],
      [
        ["quantity", 20_000, ["C"]],
        ["price", 5_000, ["C"]],
      ],
    ],
    [
      "a quantity deal below its group size gives nothing",
      [line("C", 2)],
      [quantityDeal("C", { buy_milli: 2000, free_milli: 1000 })],
      [],
    ],
    [
      "3 for a price, exactly at the threshold",
      [line("C", 3)],
      [quantityDeal("C", { buy_milli: 3000, pay_minor: 25_000 })],
      [["quantity", 5_000, ["C"]]],
    ],
    [
      "a quantity price at or above the regular price saves nothing",
      [line("C", 3)],
      [quantityDeal("C", { buy_milli: 3000, pay_minor: 30_000 })],
      [],
    ],
    [
      "two price offers with the same cut: the older one applies",
      [line("A", 1)],
      [priceOff("A", { percent: 10 }, "OLD"), priceOff("A", { price_minor: 54_000 }, "NEW")],
      [["price", 6_000, ["A"]]],
    ],
    [
      "a later price offer wins only with a strictly larger cut",
      [line("A", 2)],
      [priceOff("A", { percent: 10 }), priceOff("A", { price_minor: 50_000 })],
      [["price", 20_000, ["A"]]],
    ],
    [
      "price offers apply in the order their products first qualified",
      [line("A", 1), line("B", 1)],
      [
        priceOff("B", { percent: 10 }),
        priceOff("A", { percent: 10 }),
        priceOff("B", { percent: 20 }),
      ],
      [
        ["price", 10_000, ["B"]],
        ["price", 6_000, ["A"]],
      ],
    ],
    [
      "a special price above the current price cuts nothing",
      [line("A", 1)],
      [priceOff("A", { price_minor: 70_000 })],
      [],
    ],
    [
      "a product sold with extras is discounted on its base price only",
      [line("A", 1, 70_000, [{ id: "m1", name: "جبنة", price: 100 }])],
      [priceOff("A", { percent: 10 })],
      [["price", 6_000, ["A"]]],
    ],
    [
      "the smallest base price of a product's lines counts",
      [line("A", 1), line("A", 1, 40_000)],
      [priceOff("A", { percent: 50 })],
      [["price", 40_000, ["A"]]],
    ],
    [
      "two invoice offers: the larger amount applies alone",
      [line("A", 5)],
      [
        invoiceOff({ min_total_minor: 0, percent: 5 }),
        invoiceOff({ min_total_minor: 100_000, amount_minor: 10_000 }),
      ],
      [["invoice", 15_000, []]],
    ],
    [
      "an invoice offer counts lines without a product",
      [line(null, 2, 50_000)],
      [invoiceOff({ min_total_minor: 100_000, amount_minor: 7_000 })],
      [["invoice", 7_000, []]],
    ],
    [
      "an invoice offer just below its minimum does not qualify",
      [line(null, 1, 99_999)],
      [invoiceOff({ min_total_minor: 100_000, amount_minor: 7_000 })],
      [],
    ],
    [
      "an invoice offer works on what the item offers left",
      [line("A", 2)],
      [priceOff("A", { percent: 50 }), invoiceOff({ min_total_minor: 60_000, percent: 10 })],
      [
        ["price", 60_000, ["A"]],
        ["invoice", 6_000, []],
      ],
    ],
    [
      "an invoice offer whose minimum is only met before item offers does not apply",
      [line("A", 2)],
      [priceOff("A", { percent: 50 }), invoiceOff({ min_total_minor: 60_001, percent: 10 })],
      [["price", 60_000, ["A"]]],
    ],
    [
      "an invoice amount never exceeds what is left to pay",
      [line("C", 1)],
      [invoiceOff({ amount_minor: 50_000 })],
      [["invoice", 10_000, []]],
    ],
    [
      "an equal later invoice offer does not replace the earlier one",
      [line("C", 1)],
      [invoiceOff({ amount_minor: 1_000 }, "FIRST"), invoiceOff({ percent: 10 }, "SECOND")],
      [["invoice", 1_000, []]],
    ],
    [
      "lines of zero or negative quantity are ignored",
      [line("C", 0), line("C", -3), line("A", -1)],
      [priceOff("C", { percent: 50 }), invoiceOff({ amount_minor: 100 })],
      [],
    ],
    [
      "malformed rules give no saving",
      [line("A", 3), line("C", 3)],
      [
        offer("combo", { items: "A,B", price_minor: 1 }),
        offer("combo", { items: [{ product_id: "A" }, { product_id: "C", qty_milli: 1000 }] }),
        offer("quantity", { product_id: "C", buy_milli: "2", free_milli: 1000 }),
        offer("quantity", { product_id: "C", buy_milli: 1000 }),
        offer("price", { product_id: "A" }),
        offer("price", null),
        offer("invoice", { min_total_minor: "x", percent: 10 }),
        offer("invoice", {}),
        offer("gift", { product_id: "A", percent: 100 }),
      ],
      [],
    ],
  ])("%s", (_label, lines, offers, expected) => {
    const result = evaluateOffers(lines, offers);
    expect(result.applied.map((a) => [a.kind, a.amount_minor, a.product_ids])).toEqual(expected);
    expect(result.total_minor).toBe(expected.reduce((sum, [, amount]) => sum + amount, 0));
  });

  it("keeps the id and name of the offer that won a tie", () => {
    const result = evaluateOffers(
      [line("A", 1)],
      [priceOff("A", { percent: 10 }, "OLD"), priceOff("A", { price_minor: 54_000 }, "NEW")],
    );
    expect(result.applied[0]).toMatchObject({ id: "OLD", name: "عرض OLD" });
  });

  it("takes the excess over the subtotal off the last applied offer", () => {
    // Five lines of 0.1 at 4 minor each round to 0, but 0.5 at 4 rounds to 2: the offers total
    // 1,002 against a subtotal of 1,000, so the last one applied loses 2.
    const cheap = (): OfferCartLine => ({
      product_id: "Q",
      qty_milli: 100,
      unit_minor: 4,
      base_minor: 4,
    });
    const lines = [
      cheap(),
      cheap(),
      cheap(),
      cheap(),
      cheap(),
      { product_id: "R", qty_milli: 1000, unit_minor: 1000, base_minor: 1000 },
    ];
    const result = evaluateOffers(lines, [
      priceOff("Q", { price_minor: 0 }, "Q0"),
      priceOff("R", { price_minor: 0 }, "R0"),
    ]);
    expect(result.applied.map((a) => [a.id, a.amount_minor])).toEqual([
      ["Q0", 2],
      ["R0", 998],
    ]);
    expect(result.total_minor).toBe(1000);
  });

  it("drops a last offer that the cap brings to zero", () => {
    const lines = [
      { product_id: "R", qty_milli: 1000, unit_minor: 1000, base_minor: 1000 },
      ...Array.from({ length: 5 }, () => ({
        product_id: "Q",
        qty_milli: 100,
        unit_minor: 4,
        base_minor: 4,
      })),
    ];
    const result = evaluateOffers(lines, [
      priceOff("R", { price_minor: 0 }, "R0"),
      priceOff("Q", { price_minor: 0 }, "Q0"),
    ]);
    expect(result.applied.map((a) => [a.id, a.amount_minor])).toEqual([["R0", 1000]]);
  });
});

import { describe, expect, it } from "vitest";
import {
  canonicalJson,
  isSameResentSale,
  isSameSale,
  type ComparableSale,
  type StoredSale,
} from "./sameSale";

const stored: ComparableSale = {
  payment: "cash",
  lines: [
    {
      product_id: "A",
      qty_milli: 2000,
      unit_price_minor: 60_000,
      modifiers: '[{"id":"M1","name":"جبنة","price":5}]',
    },
    { product_id: null, qty_milli: 1000, unit_price_minor: 500, modifiers: "[]" },
  ],
};

const sent = (change: (sale: ComparableSale) => void = () => {}): ComparableSale => {
  const sale: ComparableSale = {
    payment: "cash",
    lines: [
      {
        product_id: "A",
        qty_milli: 2000,
        unit_price_minor: 60_000,
        modifiers: [{ price: 5, name: "جبنة", id: "M1" }],
      },
      { product_id: null, qty_milli: 1000, unit_price_minor: 500, modifiers: [] },
    ],
  };
  change(sale);
  return sale;
};

describe("isSameSale", () => {
  it("matches the stored lines whatever the order of the modifiers' keys", () => {
    expect(isSameSale(stored, sent())).toBe(true);
  });

  it.each<[string, (sale: ComparableSale) => void]>([
    ["another payment", (sale) => void (sale.payment = "debt")],
    [
      "another product",
      (sale) => void ((sale.lines[0] as { product_id: string }).product_id = "B"),
    ],
    [
      "another quantity",
      (sale) => void ((sale.lines[0] as { qty_milli: number }).qty_milli = 3000),
    ],
    [
      "another unit price",
      (sale) => void ((sale.lines[1] as { unit_price_minor: number }).unit_price_minor = 501),
    ],
    [
      "another modifier",
      (sale) =>
        void ((sale.lines[0] as { modifiers: unknown }).modifiers = [
          { id: "M1", name: "جبنة", price: 6 },
        ]),
    ],
    ["lines swapped", (sale) => void (sale.lines = [sale.lines[1], sale.lines[0]])],
    ["one line fewer", (sale) => void (sale.lines = [sale.lines[0]])],
  ])("tells apart a sale with %s", (_case, change) => {
    expect(isSameSale(stored, sent(change))).toBe(false);
  });
});

describe("isSameResentSale", () => {
  // 605.00 with 5.00 of offers and a manual discount that posting capped at the subtotal.
  const storedSale: StoredSale = {
    ...stored,
    client_id: null,
    vat_rate_pct: 0,
    rounding_step_minor: 0,
    sub_total_minor: 60_500,
    discount_minor: 60_500,
    offers_minor: 500,
    has_returns: false,
  };
  const resent = {
    ...sent(),
    client_id: null,
    vat_rate_pct: 0,
    rounding_step_minor: 0,
    manual_discount_minor: 70_000,
    offers_minor: null,
  };

  it("compares a discount the way posting capped it", () => {
    expect(isSameResentSale(storedSale, resent)).toBe(true);
    expect(isSameResentSale(storedSale, { ...resent, manual_discount_minor: 59_000 })).toBe(false);
  });

  it("compares no discount once a return repriced it, but still the rest", () => {
    const returned = { ...storedSale, has_returns: true, discount_minor: 100 };
    expect(isSameResentSale(returned, resent)).toBe(true);
    expect(isSameResentSale(returned, { ...resent, vat_rate_pct: 1 })).toBe(false);
  });
});

describe("canonicalJson", () => {
  it("sorts members at every depth and keeps array order", () => {
    expect(canonicalJson({ b: [{ d: 1, c: 2 }], a: null })).toBe('{"a":null,"b":[{"c":2,"d":1}]}');
  });
});

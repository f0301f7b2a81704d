import { describe, expect, it } from "vitest";
import { applyDollarPrices, dollarPricing } from "./dollarPricing";

describe("dollarPricing", () => {
  it.each<[unknown, unknown, { rate: number | null; step: number }]>([
    [15000, 500, { rate: 15000, step: 500 }],
    ["14500", "250", { rate: 14500, step: 250 }],
    [1, 500, { rate: null, step: 500 }],
    [0, 0, { rate: null, step: 0 }],
    [undefined, -5, { rate: null, step: 0 }],
    ["abc", "x", { rate: null, step: 0 }],
  ])("reads rate %j and step %j", (exchange_rate, price_rounding_step, expected) => {
    expect(dollarPricing({ exchange_rate, price_rounding_step })).toEqual(expected);
  });

  it("gives no rate without a shop", () => {
    expect(dollarPricing(null)).toEqual({ rate: null, step: 0 });
  });
});

describe("applyDollarPrices", () => {
  const rated = { rate: 15000, step: 500 };

  it.each<[string, object, object, { rate: number | null; step: number }, object]>([
    [
      "a dollar sale price rounds to the step, a dollar cost to whole pounds",
      { sell: 1, buy: 1 },
      { dollar_price: 1.1, dollar_buy: 0.73 },
      rated,
      { sell: 16500, buy: 10950 },
    ],
    ["a small price never rounds below one step", {}, { dollar_price: 0.01 }, rated, { sell: 500 }],
    [
      "without a step the sale price is whole pounds",
      {},
      { dollar_price: 0.333 },
      { rate: 15000, step: 0 },
      { sell: 4995 },
    ],
    [
      "without a rate the pound prices stand",
      { sell: 7, buy: 3 },
      { dollar_price: 2, dollar_buy: 1 },
      { rate: null, step: 500 },
      { sell: 7, buy: 3 },
    ],
    [
      "a zero or missing dollar price leaves its pound price",
      { sell: 7, buy: 3 },
      { dollar_price: 0 },
      rated,
      { sell: 7, buy: 3 },
    ],
    [
      "dollar prices typed as text count",
      {},
      { dollar_price: "2", dollar_buy: "1.5" },
      rated,
      { sell: 30000, buy: 22500 },
    ],
  ])("%s", (_label, prices, dollars, pricing, expected) => {
    expect(applyDollarPrices(prices, dollars, pricing)).toEqual(expected);
  });

  it("leaves the given object untouched", () => {
    const prices = { sell: 1 };
    applyDollarPrices(prices, { dollar_price: 1 }, rated);
    expect(prices).toEqual({ sell: 1 });
  });
});

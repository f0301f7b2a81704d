import { describe, expect, it } from "vitest";
import { invoiceTotals } from "./totals";

// 2 × 1,500.00 (cost 1,000.00) and 1.5 × 250.00 (cost 200.00).
const exampleLines = [
  { qty_milli: 2000, unit_price_minor: 150_000, unit_cost_minor: 100_000 },
  { qty_milli: 1500, unit_price_minor: 25_000, unit_cost_minor: 20_000 },
];

describe("invoiceTotals", () => {
  it("takes the discount before VAT, rounds the total up to the step and counts rounding as profit", () => {
    expect(
      invoiceTotals(exampleLines, {
        discount_minor: 10_000,
        vat_rate_pct: 11,
        rounding_step_minor: 50_000,
      }),
    ).toEqual({
      sub_total_minor: 337_500,
      discount_minor: 10_000,
      vat_minor: 36_025,
      rounding_minor: 36_475,
      total_minor: 400_000,
      profit_minor: 133_975,
    });
  });

  it("rounds each line by itself before summing", () => {
    const lines = [
      { qty_milli: 1500, unit_price_minor: 333 }, // 499.5 → 500
      { qty_milli: 1500, unit_price_minor: 333 },
    ];
    expect(invoiceTotals(lines).sub_total_minor).toBe(1000);
  });

  it("clamps a discount above the subtotal and then neither charges VAT nor rounds", () => {
    const totals = invoiceTotals(exampleLines, {
      discount_minor: 999_999,
      vat_rate_pct: 11,
      rounding_step_minor: 50_000,
    });
    expect(totals).toMatchObject({
      discount_minor: 337_500,
      vat_minor: 0,
      rounding_minor: 0,
      total_minor: 0,
    });
    expect(totals.profit_minor).toBe(-230_000);
  });

  it.each<[string, Record<string, unknown>, Partial<Record<string, number>>]>([
    [
      "a negative discount counts as 0",
      { discount_minor: -500 },
      { discount_minor: 0, total_minor: 337_500 },
    ],
    ["a fractional discount is rounded half up", { discount_minor: 10.5 }, { discount_minor: 11 }],
    ["a text discount counts as 0", { discount_minor: "lots" }, { discount_minor: 0 }],
    [
      "a negative step counts as no step",
      { rounding_step_minor: -50_000 },
      { rounding_minor: 0, total_minor: 337_500 },
    ],
    ["a missing VAT rate counts as 0", { vat_rate_pct: undefined }, { vat_minor: 0 }],
    ["a non-numeric VAT rate counts as 0", { vat_rate_pct: "x" }, { vat_minor: 0 }],
    ["a fractional step is rounded", { rounding_step_minor: 49_999.5 }, { total_minor: 350_000 }],
    [
      "a total already on the step is not rounded",
      { rounding_step_minor: 2500 },
      { rounding_minor: 0, total_minor: 337_500 },
    ],
    ["VAT halves round up", { vat_rate_pct: 0.1 }, { vat_minor: 338 }], // 337.5
  ])("%s", (_label, options, expected) => {
    expect(invoiceTotals(exampleLines, options)).toMatchObject(expected);
  });

  it("answers zeros for no lines, whatever the options", () => {
    expect(
      invoiceTotals([], { discount_minor: 100, vat_rate_pct: 11, rounding_step_minor: 50_000 }),
    ).toEqual({
      sub_total_minor: 0,
      discount_minor: 0,
      vat_minor: 0,
      rounding_minor: 0,
      total_minor: 0,
      profit_minor: 0,
    });
  });

  it("refuses a line whose quantity × price cannot be counted exactly", () => {
    const line = { qty_milli: 1_000_000_000, unit_price_minor: 10_000_000 };
    expect(() => invoiceTotals([line])).toThrow(expect.objectContaining({ code: "INVALID_QTY" }));
  });

  it("refuses totals that leave the exact integer range", () => {
    const bigLines = Array.from({ length: 1001 }, () => ({
      qty_milli: 1000,
      unit_price_minor: 9e12,
    }));
    expect(() => invoiceTotals(bigLines)).toThrow(
      expect.objectContaining({ code: "INVALID_PRICE" }),
    );
    expect(() => invoiceTotals(exampleLines, { vat_rate_pct: 1e300 })).toThrow(
      expect.objectContaining({ code: "INVALID_PRICE", message: "سعر غير صحيح" }),
    );
  });
});

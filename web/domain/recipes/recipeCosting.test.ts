import { describe, expect, it } from "vitest";
import { costPerUnit, markupPct, suggestedPrice } from "./recipeCosting";

describe("costPerUnit", () => {
  it("sums quantity times unit cost over the yield: a quarter kilo at 40,000 and one piece at 500", () => {
    const lines = [
      { qty_milli: 250, unit_cost_minor: 4_000_000 },
      { qty_milli: 1000, unit_cost_minor: 50_000 },
    ];
    expect(costPerUnit(lines, 1000)).toBe(1_050_000);
    expect(costPerUnit(lines, 4000)).toBe(262_500);
  });

  it.each([
    ["an exact half goes up", [{ qty_milli: 1, unit_cost_minor: 3 }], 2, 2],
    ["below a half goes down", [{ qty_milli: 1, unit_cost_minor: 4 }], 3, 1],
    ["no lines cost nothing", [], 1000, 0],
  ])("%s", (_label, lines, yieldMilli, expected) => {
    expect(costPerUnit(lines, yieldMilli)).toBe(expected);
  });

  it.each([0, -1000, 1.5, Number.NaN])("refuses a yield of %s", (yieldMilli) => {
    expect(() => costPerUnit([], yieldMilli)).toThrow(
      expect.objectContaining({
        code: "INVALID_YIELD",
        message: "اكتب كمية صحيحة لما تكفيه الوصفة",
      }),
    );
  });

  it("refuses sums that leave the exact integers instead of costing them wrongly", () => {
    const big = { qty_milli: 1_000_000_000, unit_cost_minor: 5_000_000_000 };
    expect(() => costPerUnit([big], 1000)).toThrow(
      expect.objectContaining({ code: "TOO_LARGE", message: "أرقام الوصفة كبيرة جدًا" }),
    );
    // Each line is 4 × 10^15, safe on its own; the third pushes the sum past 2^53.
    const line = { qty_milli: 1_000_000_000, unit_cost_minor: 4_000_000 };
    expect(costPerUnit([line, line], 1000)).toBe(8_000_000_000_000);
    expect(() => costPerUnit([line, line, line], 1000)).toThrow(
      expect.objectContaining({ code: "TOO_LARGE" }),
    );
  });
});

describe("suggestedPrice", () => {
  it.each<[string, number, number | null, number | null | undefined, number]>([
    ["100 % on 10,500 with a step of 500 pounds", 1_050_000, 100, 50_000, 2_100_000],
    ["100 % on 10,500 without a step: whole pounds", 1_050_000, 100, undefined, 2_100_000],
    ["30 % on 10,500 rounds up to the next 500 pounds", 1_050_000, 30, 50_000, 1_400_000],
    ["30 % on 10.01 pounds rounds up to whole pounds", 1001, 30, 0, 1400],
    ["a fractional markup is rounded first", 1000, 49.5, 100, 1500],
    ["0 % keeps the cost, rounded up", 1001, 0, null, 1100],
    ["no cost", 0, 50, 100, 0],
    ["a negative markup", 1000, -1, 100, 0],
    ["no markup", 1000, null, 100, 0],
  ])("%s", (_label, cost, markup, step, expected) => {
    expect(suggestedPrice(cost, markup, step)).toBe(expected);
  });

  it("refuses a product of cost and markup beyond the exact integers", () => {
    expect(() => suggestedPrice(Number.MAX_SAFE_INTEGER, 100, 100)).toThrow(
      expect.objectContaining({ code: "TOO_LARGE" }),
    );
  });
});

describe("markupPct", () => {
  it.each<[number, number, number | null]>([
    [1_050_000, 2_100_000, 100],
    [1000, 1005, 1],
    [1000, 1004, 0],
    [1000, 800, -20],
    [0, 500, null],
    [-5, 500, null],
  ])("cost %i and price %i give %s", (cost, price, expected) => {
    expect(markupPct(cost, price)).toBe(expected);
  });
});

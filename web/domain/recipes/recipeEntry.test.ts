import { describe, expect, it } from "vitest";
import { enteredQtyMilli, perUnitLabel, recipeQtyUnit, unitCostFromPurchase } from "./recipeEntry";

describe("recipe quantities", () => {
  it.each([
    ["كيلو", 250, "غرام", 250],
    ["لتر", 330, "مل", 330],
    ["قطعة", 0.25, "قطعة", 250],
    ["علبة", 2, "علبة", 2000],
    ["قطعة", 0.0004, "قطعة", 0],
    ["كيلو", 0.5, "غرام", 1], // half a gram is one thousandth, rounded up
  ])("%s: %s typed in %s is %s thousandths", (unit, entered, label, milli) => {
    const entry = recipeQtyUnit(unit);
    expect(entry.label).toBe(label);
    expect(enteredQtyMilli(entered, entry)).toBe(milli);
  });

  it.each([
    ["كيلو", "للكيلو"],
    ["لتر", "للتر"],
    ["علبة", "لـعلبة"],
    ["", "لـالقطعة"],
  ])("a price of a %j is labelled %s", (unit, label) => {
    expect(perUnitLabel(unit)).toBe(label);
  });
});

describe("unitCostFromPurchase", () => {
  it.each([
    [{ qty: 4, price: 100000, currency: "syp" as const }, { buy: 25000 }],
    [{ qty: 3, price: 1000, currency: "syp" as const }, { buy: 333 }],
    [{ qty: 3, price: 10, currency: "usd" as const }, { dollar_buy: 3.3333 }],
    [{ qty: 0, price: 10, currency: "syp" as const }, null],
    [{ qty: 1, price: 0, currency: "usd" as const }, null],
  ])("%j gives %j", (purchase, expected) => {
    expect(unitCostFromPurchase(purchase)).toEqual(expected);
  });
});

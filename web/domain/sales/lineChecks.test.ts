import { describe, expect, it } from "vitest";
import { checkSaleLine, type SaleLineInput } from "./lineChecks";

const good = { name: "شاي", qty_milli: 1500, unit_price_minor: 25_000, unit_cost_minor: 20_000 };

describe("checkSaleLine", () => {
  it.each<[string, SaleLineInput]>([
    ["a plain line", good],
    ["a free line without a cost", { name: "ماء", qty_milli: 1000, unit_price_minor: 0 }],
    ["a null cost (the product's cost is used)", { ...good, unit_cost_minor: null }],
    [
      "the largest exact amount",
      { name: "x", qty_milli: 1, unit_price_minor: Number.MAX_SAFE_INTEGER },
    ],
  ])("accepts %s", (_label, line) => {
    expect(() => checkSaleLine(line)).not.toThrow();
  });

  it.each<[string, Partial<SaleLineInput>, string, string]>([
    ["a zero quantity", { qty_milli: 0 }, "INVALID_QTY", "كمية غير صحيحة: شاي"],
    ["a negative quantity", { qty_milli: -1000 }, "INVALID_QTY", "كمية غير صحيحة: شاي"],
    ["a fractional quantity", { qty_milli: 1.5 }, "INVALID_QTY", "كمية غير صحيحة: شاي"],
    ["a quantity as text", { qty_milli: "1000" }, "INVALID_QTY", "كمية غير صحيحة: شاي"],
    [
      "a quantity beyond exact integers",
      { qty_milli: 2 ** 60 },
      "INVALID_QTY",
      "كمية غير صحيحة: شاي",
    ],
    ["a negative price", { unit_price_minor: -1 }, "INVALID_PRICE", "سعر غير صحيح: شاي"],
    ["a fractional price", { unit_price_minor: 10.5 }, "INVALID_PRICE", "سعر غير صحيح: شاي"],
    ["a missing price", { unit_price_minor: undefined }, "INVALID_PRICE", "سعر غير صحيح: شاي"],
    ["a negative cost", { unit_cost_minor: -5 }, "INVALID_PRICE", "كلفة غير صحيحة: شاي"],
    ["a text cost", { unit_cost_minor: "5" }, "INVALID_PRICE", "كلفة غير صحيحة: شاي"],
    // A barcode scanned into the quantity field, at an ordinary price.
    [
      "quantity × price beyond 2^53",
      { qty_milli: 6_291_234_567_890_000 },
      "INVALID_QTY",
      "كمية غير صحيحة: شاي",
    ],
    [
      "quantity × cost beyond 2^53",
      { qty_milli: 1_000_000, unit_price_minor: 1, unit_cost_minor: 10_000_000_000 },
      "INVALID_PRICE",
      "كلفة غير صحيحة: شاي",
    ],
  ])("refuses %s", (_label, change, code, message) => {
    expect(() => checkSaleLine({ ...good, ...change })).toThrow(
      expect.objectContaining({ name: "DomainError", code, message }),
    );
  });

  it("checks the quantity first", () => {
    expect(() => checkSaleLine({ name: "x", qty_milli: 0, unit_price_minor: -1 })).toThrow(
      expect.objectContaining({ code: "INVALID_QTY" }),
    );
  });
});

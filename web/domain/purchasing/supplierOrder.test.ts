import { describe, expect, it } from "vitest";
import { suggestedOrderQty, supplierOrderText } from "./supplierOrder";

describe("suggestedOrderQty", () => {
  it.each([
    [{ track_stock: true, qty: 2, min_qty: 5 }, 8],
    [{ track_stock: true, qty: 5, min_qty: 5 }, 5],
    [{ track_stock: true, qty: 11, min_qty: 5 }, 0],
    [{ track_stock: true, qty: 2.5, min_qty: 3 }, 4], // 3.5 rounds up to a whole unit
    [{ track_stock: true, qty: -4, min_qty: 0 }, 4], // sold below zero with no threshold
    [{ track_stock: true, qty: 0, min_qty: 0 }, 0],
    [{ track_stock: false, qty: 0, min_qty: 5 }, 0],
  ])("%j orders %s", (product, expected) => {
    expect(suggestedOrderQty(product)).toBe(expected);
  });
});

describe("supplierOrderText", () => {
  it("greets the supplier, lists the products with a quantity and thanks", () => {
    expect(
      supplierOrderText("مؤسسة النور", "مطعم الشام", [
        { name: "رز", unit: "كيلو", qty: 8 },
        { name: "زيت", unit: null, qty: 0 },
        { name: "سكر", unit: "كيلو", qty: 2.5 },
        { name: "ملح", unit: "", qty: 1 },
      ]),
    ).toBe(
      "مرحبًا مؤسسة النور، طلبية من مطعم الشام:\n- رز: 8 كيلو\n- سكر: 2.5 كيلو\n- ملح: 1\nشكرًا لك.",
    );
  });

  it.each([
    [1500, "1500"],
    [0.125, "0.125"],
    [2.5, "2.5"],
    [1.2004, "1.2"],
    [1.0006, "1.001"],
    [0.1 + 0.2, "0.3"],
    [3.1, "3.1"],
  ])("writes a quantity of %s as %s", (qty, text) => {
    expect(supplierOrderText("م", "ش", [{ name: "ص", unit: null, qty }])).toContain(
      `- ص: ${text}\n`,
    );
  });

  it.each([null, "", "   "])("names the shop المحل when it has no name (%j)", (shop) => {
    expect(supplierOrderText("م", shop, []).split("\n")[0]).toBe("مرحبًا م، طلبية من المحل:");
  });
});

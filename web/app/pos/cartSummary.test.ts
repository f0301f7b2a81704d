import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { lineOfProduct } from "./cartLines";
import { type LoadedOffer, summarizeCart } from "./cartSummary";

const product = (id: string, sell: number) =>
  ({
    id,
    merchant_id: "local",
    code: id,
    name: id,
    unit: "قطعة",
    sell,
    buy: 0,
    qty: 0,
    min_qty: 0,
    has_recipe: false,
    track_stock: false,
    created_at: "",
  }) as ProductRecord;

const NOW = "2026-03-01T10:00:00.000Z";
const base = { offers: [] as LoadedOffer[], discount: 0, vatRate: 0, roundingStep: 0, at: NOW };

describe("cart totals", () => {
  it("caps a discount larger than the subtotal at the subtotal", () => {
    const summary = summarizeCart({
      ...base,
      lines: [lineOfProduct(product("a", 5000), 2)],
      discount: 25000,
    });
    expect(summary.totals.sub_total_minor).toBe(1_000_000);
    expect(summary.grandTotal).toBe(0);
    expect(summary.manualDiscountMinor).toBe(1_000_000);
    expect(summary.totals.rounding_minor).toBe(0);
  });

  it.each<[number, number, number]>([
    [500, 12500, 160],
    [1000, 13000, 660],
    [0, 12340, 0],
  ])("rounds 12,340 up to the step %d", (step, grand, rounding) => {
    const summary = summarizeCart({
      ...base,
      lines: [lineOfProduct(product("a", 12340), 1)],
      roundingStep: step,
    });
    expect(summary.totals.total_minor - summary.totals.rounding_minor).toBe(1_234_000);
    expect(summary.grandTotal).toBe(grand);
    expect(summary.totals.rounding_minor).toBe(rounding * 100);
  });

  it("takes VAT after the discount", () => {
    const summary = summarizeCart({
      ...base,
      lines: [lineOfProduct(product("a", 10000), 1)],
      discount: 1000,
      vatRate: 10,
    });
    expect(summary.totals.vat_minor).toBe(90_000);
    expect(summary.grandTotal).toBe(9900);
  });
});

describe("offers in the summary", () => {
  const halfPrice: LoadedOffer = {
    id: "O1",
    kind: "price",
    name: "نصف السعر",
    rule: { product_id: "a", percent: 50 },
    starts_at: "2026-03-01T00:00:00.000Z",
    ends_at: "2026-03-01T12:00:00.000Z",
    stopped_at: null,
  };
  const lines = [lineOfProduct(product("a", 4000), 2)];

  it("applies an offer in force and keeps it apart from the manual discount", () => {
    const summary = summarizeCart({ ...base, lines, offers: [halfPrice], discount: 500 });
    expect(summary.evaluation.applied.map((offer) => [offer.name, offer.amount_minor])).toEqual([
      ["نصف السعر", 400000],
    ]);
    expect(summary.evaluation.total_minor).toBe(400_000);
    expect(summary.manualDiscountMinor).toBe(50_000);
    expect(summary.grandTotal).toBe(3500);
  });

  it("drops an offer that ended by the time the totals are worked out", () => {
    const summary = summarizeCart({
      ...base,
      lines,
      offers: [halfPrice],
      at: "2026-03-01T12:00:00.000Z",
    });
    expect(summary.evaluation.applied).toEqual([]);
    expect(summary.grandTotal).toBe(8000);
  });
});

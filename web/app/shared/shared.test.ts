import { afterEach, describe, expect, it, vi } from "vitest";
import { makeId } from "./makeId";
import { monthKey } from "./monthKey";
import { productCategories } from "./productCategories";

describe("makeId", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each<[number, string]>([
    [0.123456789, "MODLOYW3V284FZZ"],
    [0.5, "MODLOYW3V28I"],
  ])("with random %d gives %s", (random, expected) => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    vi.spyOn(Math, "random").mockReturnValue(random);
    expect(makeId("MOD")).toBe(expected);
  });
});

describe("monthKey", () => {
  const savedZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedZone;
  });

  it.each<[string, string]>([
    ["2024-03-31T22:30:00Z", "2024-04"],
    ["2024-01-05T10:00:00Z", "2024-01"],
    ["2024-12-31T20:59:00Z", "2024-12"],
    ["not a date", ""],
  ])("%s is local month %j in Damascus", (iso, expected) => {
    process.env.TZ = "Asia/Damascus";
    expect(monthKey(iso)).toBe(expected);
  });

  it("takes a Date and defaults to now", () => {
    expect(monthKey(new Date(2025, 8, 1))).toBe("2025-09");
    const now = new Date();
    expect(monthKey()).toBe(`${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`);
  });
});

describe("productCategories", () => {
  it("lists the shop's, then the products', then the default, trimmed and once each", () => {
    const shop = { product_categories: [" مشروبات ", "حلويات", "", 7] };
    const products = [
      { category: "حلويات" },
      { category: "معلبات " },
      {},
      { category: "  " },
      { category: "مشروبات" },
    ];
    expect(productCategories(shop, products)).toEqual(["مشروبات", "حلويات", "معلبات", "أخرى"]);
  });

  it("still offers the default with no shop and no products", () => {
    expect(productCategories(null, [])).toEqual(["أخرى"]);
    expect(productCategories({ product_categories: "not a list" }, [{ category: "أخرى" }])).toEqual(
      ["أخرى"],
    );
  });
});

import { describe, expect, it } from "vitest";
import { baseUnitPrice, recordedOffers, toRecordedOffers } from "./offerRecords";

describe("baseUnitPrice", () => {
  it.each<[string, number, unknown, number]>([
    ["no modifiers", 60_000, [], 60_000],
    [
      "modifier prices in pounds",
      70_150,
      [
        { name: "جبنة", price: 100 },
        { name: "صوص", price: 1.5 },
      ],
      60_000,
    ],
    [
      "a note or a missing price counts 0",
      60_000,
      [{ name: "بلا بصل", price: 0, note: true }, { name: "x" }],
      60_000,
    ],
    ["never below zero", 5_000, [{ price: 100 }], 0],
    ["modifiers that are not a list", 60_000, "cheese", 60_000],
  ])("%s", (_label, unit, modifiers, expected) => {
    expect(baseUnitPrice(unit, modifiers)).toBe(expected);
  });
});

describe("recordedOffers", () => {
  it("keeps valid entries, rounds amounts and drops the rest", () => {
    const extra = {
      offers: [
        { id: "OF1", kind: "price", name: "خصم", amount_minor: 600.5 },
        { id: "OF2", kind: "invoice", name: "فاتورة", amount_minor: "300" },
        { id: "", kind: "price", name: "بلا معرف", amount_minor: 100 },
        { id: "OF3", kind: "combo", name: "صفر", amount_minor: 0 },
        { id: "OF4", kind: "combo", name: "سالب", amount_minor: -5 },
        null,
        "OF5",
        { id: "OF6", name: 7, amount_minor: 250 },
      ],
    };
    expect(recordedOffers(extra)).toEqual([
      { id: "OF1", kind: "price", name: "خصم", amount_minor: 601 },
      { id: "OF6", kind: "", name: "7", amount_minor: 250 },
    ]);
  });

  it.each([null, undefined, {}, { offers: "x" }, []])("answers nothing for %j", (extra) => {
    expect(recordedOffers(extra)).toEqual([]);
  });

  it("strips the products from applied offers", () => {
    expect(
      toRecordedOffers([
        { id: "OF1", kind: "combo", name: "وجبة", amount_minor: 500, product_ids: ["A", "B"] },
      ]),
    ).toEqual([{ id: "OF1", kind: "combo", name: "وجبة", amount_minor: 500 }]);
  });
});

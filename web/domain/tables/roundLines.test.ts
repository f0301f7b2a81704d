import { describe, expect, it } from "vitest";
import { refusalOfSync } from "../../test/refusal";
import {
  buildRoundLines,
  checkRequestId,
  mergeOrderItems,
  modifierSignature,
  productModifiers,
  tableItemsTotal,
} from "./roundLines";
import type { RoundProduct } from "./tableLines.types";

const shawarma: RoundProduct = {
  id: "P1",
  code: "101",
  name: "شاورما",
  unit: null,
  price_minor: 60_010,
  cost_minor: 30_000,
  modifiers: [
    { id: "M1", name: "جبنة", price: 0.1 },
    { id: "M2", name: "حار", price: 0.2 },
  ],
};
const cheese: RoundProduct = {
  id: "P2",
  code: null,
  name: "جبن",
  unit: "كيلو",
  price_minor: 250_000,
  cost_minor: 0,
  modifiers: [],
};
const catalogue = new Map([shawarma, cheese].map((product) => [product.id, product]));
const find = (id: string) => catalogue.get(id) ?? null;

const refusal = (lines: unknown) => refusalOfSync(() => buildRoundLines(lines, find), "the round");

describe("buildRoundLines", () => {
  it("prices a line from the catalogue, extras included, with the note last", () => {
    const [line] = buildRoundLines(
      [
        {
          product_id: "P1",
          qty: 2,
          modifier_ids: ["M2", "M1", "M2"],
          note: "  بدون بصل  ",
          price: 1,
        },
      ],
      find,
    );
    expect(line).toEqual({
      product_id: "P1",
      code: "101",
      name: "شاورما",
      qty: 2,
      unit: "قطعة",
      base_price: 600.1,
      // 600.1 + 0.2 + 0.1 in doubles would be 600.4000000000001.
      price: 600.4,
      buy: 300,
      modifiers: [
        { id: "M2", name: "حار", price: 0.2 },
        { id: "M1", name: "جبنة", price: 0.1 },
        { name: "بدون بصل", price: 0, note: true },
      ],
    });
  });

  it.each<[string, unknown, number | null]>([
    ["a whole count", { product_id: "P1", qty: 3 }, 3],
    ["a fraction of a counted unit", { product_id: "P1", qty: 1.5 }, null],
    ["a fraction of a kilo", { product_id: "P2", qty: "1.5" }, 1.5],
    ["just over the limit, rounded back to it", { product_id: "P1", qty: 1000.0004 }, 1000],
    ["over the limit", { product_id: "P2", qty: 1000.001 }, null],
    ["zero", { product_id: "P1", qty: 0 }, null],
    ["no number", { product_id: "P1", qty: "كثير" }, null],
  ])("quantity: %s", (_case, line, qty) => {
    if (qty === null) {
      const name = (line as { product_id: string }).product_id === "P1" ? "شاورما" : "جبن";
      expect(refusal([line])).toEqual({ code: "INVALID", message: `كمية غير صحيحة: ${name}` });
    } else {
      expect(buildRoundLines([line], find)[0].qty).toBe(qty);
    }
  });

  it("cuts a long note to 80 characters and drops a blank one", () => {
    const [long, blank] = buildRoundLines(
      [
        { product_id: "P1", qty: 1, note: "🌶".repeat(100) },
        { product_id: "P1", qty: 1, note: "   " },
      ],
      find,
    );
    expect(long.modifiers).toEqual([{ name: "🌶".repeat(80), price: 0, note: true }]);
    expect(blank.modifiers).toEqual([]);
  });

  it.each<[string, unknown, string, string]>([
    ["no list", undefined, "EMPTY_ORDER", "لا أصناف في الطلب"],
    ["an empty list", [], "EMPTY_ORDER", "لا أصناف في الطلب"],
    ["101 lines", Array(101).fill({ product_id: "P1", qty: 1 }), "INVALID", "الطلب كبير جدًا"],
    [
      "an unknown product",
      [{ product_id: "P9", qty: 1 }],
      "PRODUCT_NOT_FOUND",
      "صنف غير موجود في القائمة. حدّث القائمة",
    ],
    [
      "an extra the product lacks",
      [{ product_id: "P1", qty: 1, modifier_ids: ["M9"] }],
      "INVALID",
      "إضافة غير موجودة على شاورما. حدّث القائمة",
    ],
  ])("refuses %s", (_case, lines, code, message) => {
    expect(refusal(lines)).toEqual({ code, message });
  });
});

describe("mergeOrderItems", () => {
  const round = (lines: unknown[]) => buildRoundLines(lines, find);

  it("adds to a line with the same extras in another order, and keeps a different note apart", () => {
    const first = mergeOrderItems(
      [],
      round([{ product_id: "P1", qty: 1, modifier_ids: ["M1", "M2"] }]),
    );
    const second = mergeOrderItems(
      first,
      round([
        { product_id: "P1", qty: 2, modifier_ids: ["M2", "M1"] },
        { product_id: "P1", qty: 1, modifier_ids: ["M1", "M2"], note: "حار جدًا" },
      ]),
    );
    expect(second.map((item) => (item as { qty: number }).qty)).toEqual([3, 1]);
    expect(first[0]).toMatchObject({ qty: 1 });
  });

  it.each<[string, number[], number[][]]>([
    ["the same price merges", [60_010, 60_010], [[3, 600.3]]],
    [
      "a raised price stands apart",
      [60_010, 70_000],
      [
        [1, 600.3],
        [2, 700.2],
      ],
    ],
    [
      "a lowered price stands apart",
      [60_010, 50_000],
      [
        [1, 600.3],
        [2, 500.2],
      ],
    ],
    [
      "back to the first price joins the first line",
      [60_010, 70_000, 60_010],
      [
        [3, 600.3],
        [2, 700.2],
      ],
    ],
  ])("prices each round at the catalogue's price when sent: %s", (_case, prices, lines) => {
    const items = prices.reduce<unknown[]>((order, price_minor, index) => {
      const repriced = { ...shawarma, price_minor };
      const line = { product_id: "P1", qty: index === 0 ? 1 : 2, modifier_ids: ["M2"] };
      return mergeOrderItems(
        order,
        buildRoundLines([line], () => repriced),
      );
    }, []);
    expect(
      items.map((item) => [(item as { qty: number }).qty, (item as { price: number }).price]),
    ).toEqual(lines);
  });

  it("keeps stored entries that are not lines as they were", () => {
    const items = mergeOrderItems([["P1"], null], round([{ product_id: "P1", qty: 1 }]));
    expect(items).toEqual([["P1"], null, expect.objectContaining({ product_id: "P1", qty: 1 })]);
  });

  it("sums fractional quantities to three decimals", () => {
    const items = mergeOrderItems(
      mergeOrderItems([], round([{ product_id: "P2", qty: 0.1 }])),
      round([{ product_id: "P2", qty: 0.2 }]),
    );
    expect(items).toMatchObject([{ qty: 0.3 }]);
  });
});

describe("modifierSignature", () => {
  it("tells a note from an extra of the same name", () => {
    expect(modifierSignature([{ name: "حار", price: 0 }])).not.toBe(
      modifierSignature([{ name: "حار", price: 0, note: true }]),
    );
  });
});

describe("tableItemsTotal", () => {
  it("rounds each line to hundredths and sums without float noise", () => {
    // Summed in doubles: 0.1 × 3 + 0.2 = 0.5000000000000001.
    expect(
      tableItemsTotal([
        { qty: 3, price: 0.1 },
        { qty: 1, price: 0.2 },
      ]),
    ).toBe(0.5);
    expect(
      tableItemsTotal([
        { qty: 0.333, price: 1.5 },
        { qty: 0.333, price: 1.5 },
      ]),
    ).toBe(1);
    expect(tableItemsTotal([])).toBe(0);
  });
});

describe("checkRequestId and productModifiers", () => {
  it.each([
    ["abcd-123_X", true],
    ["  round-0001  ", true],
    ["short", false],
    ["has space 12", false],
    ["ا".repeat(10), false],
    ["x".repeat(65), false],
  ])("request id %j accepted: %s", (id, ok) => {
    if (ok) expect(checkRequestId(id)).toBe(id.trim());
    else expect(() => checkRequestId(id)).toThrow("معرّف الإرسال غير صالح");
  });

  it("reads a product's extras with prices as numbers", () => {
    expect(
      productModifiers({
        modifiers: [
          { id: 7, name: "جبنة", price: "50" },
          { id: "M2", name: "صوص", price: "x" },
        ],
      }),
    ).toEqual([
      { id: "7", name: "جبنة", price: 50 },
      { id: "M2", name: "صوص", price: 0 },
    ]);
    expect(productModifiers({ modifiers: "none" })).toEqual([]);
  });
});

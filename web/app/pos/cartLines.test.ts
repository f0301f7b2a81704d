import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import type { Modifier } from "../shared/modifiers";
import {
  addToCart,
  type CartLine,
  lineOfProduct,
  qtyByProduct,
  setLineQty,
  unsentLines,
} from "./cartLines";

const BURGER = {
  id: "P1",
  merchant_id: "local",
  code: "B1",
  name: "برغر",
  unit: "قطعة",
  sell: 20000,
  buy: 12000,
  qty: 5,
  min_qty: 0,
  has_recipe: false,
  track_stock: true,
  created_at: "2026-01-01T00:00:00.000Z",
} as ProductRecord;
const CHEESE: Modifier = { id: "M1", name: "جبنة", price: 3000 };
const SAUCE: Modifier = { id: "M2", name: "صوص", price: 1500 };

describe("adding to the cart", () => {
  it("prices a line with its extras and keeps the base price apart", () => {
    const line = lineOfProduct(BURGER, 1, [CHEESE, SAUCE]);
    expect(line).toMatchObject({
      product_id: "P1",
      code: "B1",
      base_price: 20000,
      price: 24500,
      buy: 12000,
      qty: 1,
    });
  });

  it.each<[string, Modifier[], Modifier[], number[]]>([
    [
      "same extras in any order make one line",
      [CHEESE, SAUCE],
      [{ ...SAUCE, id: "other" }, CHEESE],
      [2],
    ],
    ["different extras make two lines", [CHEESE], [SAUCE], [1, 1]],
    ["no extras twice make one line", [], [], [2]],
    [
      "a kitchen note sets a line apart",
      [],
      [{ id: "", name: "بدون بصل", price: 0, note: true }],
      [1, 1],
    ],
  ])("%s", (_case, first, second, quantities) => {
    let lines: CartLine[] = [];
    lines = addToCart(lines, lineOfProduct(BURGER, 1, first));
    lines = addToCart(lines, lineOfProduct(BURGER, 1, second));
    expect(lines.map((line) => line.qty)).toEqual(quantities);
  });

  it("adds weights without floating-point dust", () => {
    let lines = addToCart([], lineOfProduct(BURGER, 0.1));
    lines = addToCart(lines, lineOfProduct(BURGER, 0.2));
    expect(lines[0].qty).toBe(0.3);
    expect(qtyByProduct(lines).get("P1")).toBe(0.3);
  });
});

describe("quantities", () => {
  const lines = [
    lineOfProduct(BURGER, 2),
    lineOfProduct({ ...BURGER, id: "P2", unit: "كيلو" }, 1.5),
  ];

  it.each<[unknown, number[]]>([
    [3, [3, 1.5]],
    ["0.5", [0.5, 1.5]],
    [0, [1.5]],
    [-1, [1.5]],
    ["abc", [1.5]],
  ])("setting %j gives %j", (qty, expected) => {
    expect(setLineQty(lines, 0, qty).map((line) => line.qty)).toEqual(expected);
  });
});

describe("lines not yet sent to the table", () => {
  it("counts only what goes beyond the sent quantity of the same line", () => {
    const sent = [lineOfProduct(BURGER, 2), lineOfProduct(BURGER, 1, [CHEESE])];
    const cart = [
      lineOfProduct(BURGER, 3),
      lineOfProduct(BURGER, 1, [CHEESE]),
      lineOfProduct(BURGER, 1, [SAUCE]),
    ];
    expect(
      unsentLines(cart, sent).map((line) => [line.qty, line.modifiers.map((m) => m.name)]),
    ).toEqual([
      [1, []],
      [1, ["صوص"]],
    ]);
  });

  it("finds nothing unsent when the cashier lowered a sent line", () => {
    expect(unsentLines([lineOfProduct(BURGER, 1)], [lineOfProduct(BURGER, 2)])).toEqual([]);
  });

  it("counts a line held twice on the table side, as the order's items and a round still out", () => {
    const held = [lineOfProduct(BURGER, 2), lineOfProduct(BURGER, 1)];
    expect(unsentLines([lineOfProduct(BURGER, 3)], held)).toEqual([]);
    expect(unsentLines([lineOfProduct(BURGER, 4)], held).map((line) => line.qty)).toEqual([1]);
  });
});

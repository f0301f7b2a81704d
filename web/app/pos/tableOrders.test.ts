import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import { addToCart, lineOfProduct } from "./cartLines";
import { freeTables, loweredSentLine, roundLanded, roundLines, withNote } from "./tableOrders";

const FALAFEL = {
  id: "f",
  code: "f",
  name: "فلافل",
  unit: "قطعة",
  sell: 5000,
  buy: 0,
  modifiers: [],
} as unknown as ProductRecord;
const CHEESE = { id: "M1", name: "جبنة", price: 1000 };
const order = (fields: Partial<TableOrder>): TableOrder =>
  ({
    id: "T1",
    table_no: 4,
    status: "open",
    order_no: 3,
    items: [],
    rounds: 1,
    version: 1,
    total: 0,
    device_id: null,
    invoice_id: null,
    created_at: "",
    updated_at: "",
    ...fields,
  }) as TableOrder;

describe("tables", () => {
  it("offers the tables without an open order", () => {
    expect(freeTables(5, [order({ table_no: 2 }), order({ table_no: 5 })])).toEqual([1, 3, 4]);
    expect(freeTables(0, [])).toEqual([]);
  });

  it("sends extras by id and the note as text", () => {
    const lines = [
      lineOfProduct(FALAFEL, 2, [CHEESE, { id: "", name: "بلا بصل", price: 0, note: true }]),
    ];
    expect(roundLines(lines)).toEqual([
      { product_id: "f", qty: 2, modifier_ids: ["M1"], note: "بلا بصل" },
    ]);
  });

  it("knows its rounds landed only at the version they make and with every cart line on the table", () => {
    const lines = [lineOfProduct(FALAFEL, 2)];
    expect(roundLanded(lines, 2, order({ version: 2, items: [lineOfProduct(FALAFEL, 2)] }))).toBe(
      true,
    );
    expect(roundLanded(lines, 2, order({ version: 3, items: [lineOfProduct(FALAFEL, 2)] }))).toBe(
      false,
    );
    expect(roundLanded(lines, 2, order({ version: 2, items: [lineOfProduct(FALAFEL, 1)] }))).toBe(
      false,
    );
  });

  it("pays a dish added after a price change at the table's new price, never the old line's", () => {
    const repriced = { ...FALAFEL, sell: 6000 } as ProductRecord;
    const sent = [lineOfProduct(FALAFEL, 2)];
    const cart = addToCart(sent, lineOfProduct(repriced, 1));
    expect(cart.map((line) => [line.qty, line.price])).toEqual([
      [2, 5000],
      [1, 6000],
    ]);
    const table = [lineOfProduct(FALAFEL, 2), lineOfProduct(repriced, 1)];
    expect(roundLanded(cart, 2, order({ version: 2, items: table }))).toBe(true);
    // A screen that still shows the old price is not paid blind against the table's new one.
    const stale = addToCart(sent, lineOfProduct(FALAFEL, 1));
    expect(roundLanded(stale, 2, order({ version: 2, items: table }))).toBe(false);
  });

  it("notices a sent quantity the cashier lowered", () => {
    expect(loweredSentLine([lineOfProduct(FALAFEL, 1)], [lineOfProduct(FALAFEL, 2)])).toBe(true);
    expect(loweredSentLine([lineOfProduct(FALAFEL, 3)], [lineOfProduct(FALAFEL, 2)])).toBe(false);
  });
});

describe("kitchen notes", () => {
  it("replaces the note of an unsent line, cut to 80 characters", () => {
    const [line] = withNote([lineOfProduct(FALAFEL, 2)], 0, `  ${"ب".repeat(90)}  `, []);
    expect(line.qty).toBe(2);
    expect(line.modifiers).toEqual([{ id: "", name: "ب".repeat(80), price: 0, note: true }]);
    expect(withNote([line], 0, "  ", [])[0].modifiers).toEqual([]);
  });

  it("keeps the sent part on the old line and moves only the unsent rest", () => {
    const lines = withNote([lineOfProduct(FALAFEL, 3)], 0, "حار", [lineOfProduct(FALAFEL, 2)]);
    expect(lines.map((line) => [line.qty, line.modifiers.map((m) => m.name)])).toEqual([
      [2, []],
      [1, ["حار"]],
    ]);
  });

  it("merges lines that end up alike", () => {
    const noted = lineOfProduct(FALAFEL, 1, [{ id: "", name: "حار", price: 0, note: true }]);
    const lines = withNote([noted, lineOfProduct(FALAFEL, 2)], 1, "حار", []);
    expect(lines.map((line) => line.qty)).toEqual([3]);
  });
});

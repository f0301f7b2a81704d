import { describe, expect, it } from "vitest";
import { mergeOpenOrders, tableSlots, type PolledOrder } from "./openOrderChanges";

const order = (id: string, table_no: number, status = "open"): PolledOrder => ({
  id,
  table_no,
  status,
});
const ids = (orders: PolledOrder[]) => orders.map((o) => `${o.table_no}:${o.id}`);
const answer = (full: boolean, orders: PolledOrder[]) => ({
  mark: "m",
  full,
  table_count: 4,
  orders,
});

describe("mergeOpenOrders", () => {
  it.each([
    ["a new table", [order("A", 1)], [order("C", 3)], ["1:A", "3:C"]],
    ["a round on an open table", [order("A", 1)], [order("A", 1)], ["1:A"]],
    ["a payment", [order("A", 1), order("B", 2)], [order("A", 1, "paid")], ["2:B"]],
    ["a cancel", [order("A", 1)], [order("A", 1, "cancelled")], []],
    ["paid, then new guests", [order("A", 1)], [order("A", 1, "paid"), order("N", 1)], ["1:N"]],
    // The paid order is not the one on the table any more: the new guests stay.
    ["new guests already shown", [order("N", 1)], [order("A", 1, "paid")], ["1:N"]],
    ["a table beyond the count", [], [order("F", 6)], ["6:F"]],
  ])("applies %s in the order the changes came", (_name, open, changes, expected) => {
    expect(ids(mergeOpenOrders(open, answer(false, changes)))).toEqual(expected);
  });

  it("takes a whole answer as it is", () => {
    expect(ids(mergeOpenOrders([order("A", 1)], answer(true, [order("B", 2)])))).toEqual(["2:B"]);
  });

  it("lays the open orders out on the tables of the count", () => {
    expect(tableSlots([order("B", 2), order("F", 6)], 3)).toEqual([
      { no: 1, order: null },
      { no: 2, order: order("B", 2) },
      { no: 3, order: null },
    ]);
  });
});

import { describe, expect, it } from "vitest";
import { kitchenItems } from "./kitchenItems";

describe("kitchenItems", () => {
  it("keeps names, quantities, units, extras and joined notes, and no prices", () => {
    const items = kitchenItems([
      {
        name: "شاورما",
        qty: 2,
        unit: "قطعة",
        price: 600,
        modifiers: [
          { id: "M1", name: "جبنة", price: 50 },
          { id: "M2", name: "", price: 10 },
          { name: " بدون بصل ", price: 0, note: true },
          { name: "حار", price: 0, note: true },
          { name: "  ", price: 0, note: true },
        ],
      },
      { name: "كولا", qty: "1.5" },
    ]);
    expect(items).toEqual([
      { name: "شاورما", qty: 2, unit: "قطعة", modifiers: ["جبنة"], note: "بدون بصل، حار" },
      { name: "كولا", qty: 1.5, modifiers: [] },
    ]);
  });

  it.each([0, -1, "abc", null])("drops a line whose quantity is %s", (qty) => {
    expect(
      kitchenItems([
        { name: "شاي", qty },
        { name: "قهوة", qty: 1 },
      ]).map((item) => item.name),
    ).toEqual(["قهوة"]);
  });
});

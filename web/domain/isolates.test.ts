import { describe, expect, it } from "vitest";
import { embedded, leftToRight, numbersInOrder, rightToLeft } from "./isolates";

describe("numbers kept in order inside free text", () => {
  it.each([
    ["0944 123 456", leftToRight("0944 123 456")],
    ["+963 944 123 456", leftToRight("+963 944 123 456")],
    ["هاتف 011 222 3333، دمشق", `هاتف ${leftToRight("011 222 3333")}، دمشق`],
    [
      "(011) 222-3333 أو 0933 000 111",
      `${leftToRight("(011) 222-3333")} أو ${leftToRight("0933 000 111")}`,
    ],
    ["من 10 - 20 قطعة", `من ${leftToRight("10 - 20")} قطعة`],
    ["1,500 - 2,000 ل.س", `${leftToRight("1,500 - 2,000")} ل.س`],
    ["يوميًا 09:00 - 23:00", `يوميًا ${leftToRight("09:00 - 23:00")}`],
  ])("%j keeps its broken number left to right", (text, shown) => {
    expect(numbersInOrder(text)).toBe(shown);
  });

  it.each(["2026/12/13", "12:30:45", "1,500 ل.س", "طاولة 3", "شارع 29 أيار", "0944123456", ""])(
    "%j, which already reads in order, stays as it is",
    (text) => {
      expect(numbersInOrder(text)).toBe(text);
    },
  );
});

describe("text for the engine's canvas", () => {
  it("turns each isolate into the embedding of the same direction", () => {
    expect(embedded(`هاتف ${leftToRight("0944 123 456")} و${rightToLeft("كيلو")}`)).toBe(
      "هاتف \u202A0944 123 456\u202C و\u202Bكيلو\u202C",
    );
  });
});

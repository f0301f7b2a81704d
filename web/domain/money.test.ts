import { describe, expect, it } from "vitest";
import { DomainError } from "./errors";
import {
  amountMinor,
  costFromDollars,
  fromMinor,
  milliOrNaN,
  minorOrNaN,
  parseQty,
  round2,
  roundPriceToStep,
  sellFromDollars,
  toMilli,
  toMinor,
} from "./money";

describe("amountMinor", () => {
  it.each([
    [1500, 333, 500], // 499.5 rounds up
    [250, 199, 50], // 49.75
    [2000, 150_000, 300_000],
    [500, 1, 1], // exact half
    [499, 1, 0],
    [-1500, 333, -499], // −499.5 goes up, towards +infinity
    [-500, 1, 0],
    [-501, 1, -1],
    [0, 999_999, 0],
    [Number.MAX_SAFE_INTEGER, 1, 9_007_199_254_741],
  ])("%s thousandths at %s hundredths is %s", (qty, unit, expected) => {
    expect(Object.is(amountMinor(qty, unit), expected)).toBe(true);
  });

  it.each([
    [undefined, 100],
    ["abc", 100],
    [1000, null],
    [NaN, 100],
  ])("counts a missing or non-numeric input (%s, %s) as 0", (qty, unit) => {
    expect(amountMinor(qty, unit)).toBe(0);
  });

  it.each([
    [2 ** 53, 1],
    [1_000_000_000, 10_000_000],
    [-(10 ** 16), 1],
    [1e200, 1e200],
  ])("refuses %s × %s, which cannot be counted exactly", (qty, unit) => {
    expect(() => amountMinor(qty, unit)).toThrow(
      expect.objectContaining({
        name: "DomainError",
        code: "INVALID_QTY",
        message: "كمية غير صحيحة",
      }),
    );
  });
});

describe("round2", () => {
  it.each([
    [0.125, 0.13],
    [-0.125, -0.12],
    [1.005, 1], // 100.49999999999999 in doubles
    [2.675, 2.68],
    [1.235, 1.24],
    [12, 12],
    ["x", 0],
  ])("round2(%s) is %s", (n, expected) => {
    expect(round2(n)).toBe(expected);
  });
});

describe("roundPriceToStep", () => {
  it.each([
    [950, 100, 1000],
    [40, 100, 100], // never below one step
    [149, 100, 100],
    [150, 100, 200], // half up
    [1374, 250, 1250],
    [1375, 250, 1500],
    [14.5, 0, 15],
    [14.4, 0, 14],
    [950, -100, 950], // a negative step counts as none
    [14.5, "x", 15],
    [0, 100, 0],
    [-5, 100, 0],
    ["abc", 100, 0],
  ])("roundPriceToStep(%s, %s) is %s", (price, step, expected) => {
    expect(roundPriceToStep(price, step)).toBe(expected);
  });
});

describe("dollar prices", () => {
  it.each([
    [2.5, 14_000, 500, 35_000],
    [1.99, 13_500, 100, 26_900],
    [1.99, 13_500, 0, 26_865],
    [0.001, 13_500, 500, 500],
  ])("selling %s dollars at rate %s with step %s gives %s pounds", (usd, rate, step, expected) => {
    expect(sellFromDollars(usd, rate, step)).toBe(expected);
  });

  it.each([
    [1.99, 13_500, 26_865],
    [0.0005, 1000, 1], // 0.5 rounds up
    [0.333, 1000, 333],
    ["x", 1000, 0],
  ])("a cost of %s dollars at rate %s is %s pounds, never stepped", (usd, rate, expected) => {
    expect(costFromDollars(usd, rate)).toBe(expected);
  });
});

describe("parseQty", () => {
  it.each<[unknown, number]>([
    ["1,25", 1.25],
    ["1,5", 1.5],
    ["2.5", 2.5],
    ["0.1234", 0.123],
    ["1.2345", 1.235],
    ["0.0005", 0.001],
    ["-1", -1],
    ["١٫٥", 1.5],
    ["١,٢٥", 1.25],
    ["۲", 2],
    ["  ٣  ", 3],
    [2.5, 2.5],
    [1.0005, 1.001],
    ["1,500", 1.5], // a weight: the first comma is the decimal point, never a thousands sign
    ["12,500", 12.5],
    ["0,750", 0.75],
    ["١,٥٠٠", 1.5],
    ["١٬٥٠٠", 1500], // the Arabic thousands sign stays one
    ["1,234,5", 0], // a second comma
    ["1,500.5", 0], // a comma beside a point
    ["abc", 0],
    ["", 0],
    ["0x1A", 0],
    ["Infinity", 0],
    ["1e400", 0],
    ["9".repeat(400), 0],
    [Infinity, 0],
    [NaN, 0],
    [null, 0],
    [undefined, 0],
    [{}, 0],
  ])("parseQty(%j) is %s", (text, expected) => {
    expect(parseQty(text)).toBe(expected);
  });

  it("never returns −0 or a value that overflows when scaled", () => {
    expect(Object.is(parseQty("-0.0004"), 0)).toBe(true);
    expect(parseQty(Number.MAX_VALUE)).toBe(0);
  });
});

describe("toMinor and toMilli", () => {
  const refuse = () => new DomainError("INVALID_PRICE", "سعر غير صحيح");

  it.each([
    ["12.5", 1250],
    [12.5, 1250],
    [0.125, 13],
    [-0.125, -12],
    [1.005, 100],
    ["١٢٫٥", 1250],
  ])("toMinor(%j) is %j", (amount, minor) => {
    expect(toMinor(amount, refuse)).toBe(minor);
  });

  it.each([
    [1.0005, 1001],
    ["2.5", 2500],
    ["-0.0005", 0],
  ])("toMilli(%j) is %j", (quantity, milli) => {
    expect(Object.is(toMilli(quantity, refuse), milli)).toBe(true);
  });

  it.each([
    "",
    " ",
    null,
    undefined,
    "abc",
    "0x10",
    true,
    "1e400",
    Infinity,
    Number.NaN,
    "12,5",
    { valueOf: () => 5 },
    [7],
    // Too large to be stored exactly.
    1e300,
    1e17,
  ])("refuses %j with the caller's error, never reading it as 0", (amount) => {
    expect(() => toMinor(amount, refuse)).toThrow(
      expect.objectContaining({ code: "INVALID_PRICE" }),
    );
    expect(Number.isNaN(minorOrNaN(amount))).toBe(true);
  });

  it("refuses a quantity too large to be stored exactly", () => {
    expect(() => toMilli("99999999999999", refuse)).toThrow(DomainError);
    expect(Number.isNaN(milliOrNaN("99999999999999"))).toBe(true);
  });

  it("turns stored integers back into display units", () => {
    expect(fromMinor(1250)).toBe(12.5);
    expect(fromMinor(null)).toBe(0);
  });
});

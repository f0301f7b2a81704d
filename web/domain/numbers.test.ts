import { describe, expect, it } from "vitest";
import { latinDigits, numberOrNull, readNumber, roundHalfUp } from "./numbers";

describe("roundHalfUp", () => {
  it.each([
    [2.5, 3],
    [-2.5, -2],
    [0.5, 1],
    [-1.5, -1],
    [-1.6, -2],
    [1.4999, 1],
    [0.49999999999999994, 0],
    [-0.4, 0],
    [-0.5, 0],
  ])("rounds %s to %s", (n, expected) => {
    expect(Object.is(roundHalfUp(n), expected)).toBe(true);
  });
});

describe("latinDigits", () => {
  it("reads Arabic-Indic and Persian digits as ASCII and keeps everything else", () => {
    expect(latinDigits("٠١٢٣٤٥٦٧٨٩")).toBe("0123456789");
    expect(latinDigits("۰۱۲۳۴۵۶۷۸۹")).toBe("0123456789");
    expect(latinDigits("INV-١٠٠١-ab")).toBe("INV-1001-ab");
  });
});

describe("readNumber", () => {
  it.each<[string, unknown, number]>([
    ["a plain number", 12.5, 12.5],
    ["a decimal text with spaces", "  12.5 ", 12.5],
    ["a signed text", "-3", -3],
    ["a leading point", ".5", 0.5],
    ["an exponent", "1e3", 1000],
    ["Arabic-Indic digits with the Arabic decimal separator", "١٢٫٥", 12.5],
    ["Persian digits", "۱۲۵", 125],
    ["an empty text", "", 0],
    ["white space only", "   ", 0],
    ["letters", "abc", 0],
    ["a number followed by letters", "12abc", 0],
    ["a hexadecimal text", "0x10", 0],
    ["a binary text", "0b101", 0],
    ["digit separators", "1_000", 0],
    ["a comma", "1,5", 0],
    ["two points", "1.2.3", 0],
    ["the text Infinity", "Infinity", 0],
    ["an exponent beyond double range", "1e400", 0],
    ["four hundred nines", "9".repeat(400), 0],
    ["the number Infinity", Infinity, 0],
    ["the number NaN", NaN, 0],
    ["null", null, 0],
    ["undefined", undefined, 0],
    ["true", true, 0],
    ["a list holding a number", [5], 0],
    ["an object", {}, 0],
  ])("%s", (_label, value, expected) => {
    expect(readNumber(value)).toBe(expected);
  });

  it("never runs an object's own conversion", () => {
    const hostile = {
      valueOf() {
        throw new Error("ran valueOf");
      },
      toString() {
        throw new Error("ran toString");
      },
    };
    expect(readNumber(hostile)).toBe(0);
  });

  it("rejects a very long hostile text quickly", () => {
    const started = performance.now();
    expect(readNumber("1".repeat(1_000_000) + "x")).toBe(0);
    expect(readNumber("1.".padEnd(1_000_000, "1") + ".")).toBe(0);
    expect(performance.now() - started).toBeLessThan(2000);
  });
});

describe("numberOrNull", () => {
  it.each<[string, unknown, number | null]>([
    ["zero", 0, 0],
    ["a zero text", "0.00", 0],
    ["a decimal text", " ١٢٫٥ ", 12.5],
    ["an empty text", "", null],
    ["letters", "abc", null],
    ["NaN", NaN, null],
    ["null", null, null],
    ["true", true, null],
  ])("reads %s without turning a non-number into 0", (_label, value, expected) => {
    expect(numberOrNull(value)).toBe(expected);
  });
});

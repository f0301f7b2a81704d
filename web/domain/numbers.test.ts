import { describe, expect, it } from "vitest";
import {
  latinDigits,
  numberOrNull,
  readNumber,
  readTypedNumber,
  readTypedQuantity,
  roundHalfUp,
} from "./numbers";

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

describe("readTypedNumber", () => {
  it.each<[string, string, number | null]>([
    ["Latin digits", "3500", 3500],
    ["Arabic-Indic digits", "٣٥٠٠", 3500],
    ["Extended Arabic-Indic digits", "۳۵۰۰", 3500],
    ["Arabic-Indic digits with the Arabic decimal point", "٢٫٥", 2.5],
    ["Extended Arabic-Indic digits with the Arabic decimal point", "۲٫۵", 2.5],
    ["Arabic-Indic digits with the Arabic thousands separator", "١٢٬٥٠٠", 12500],
    ["Extended digits grouped twice with a fraction", "۱٬۲۳۴٬۵۶۷٫۸۹", 1234567.89],
    ["digits of both sets mixed with Latin ones", "1٢۳", 123],
    ["a negative Arabic-Indic number", "-٤٫٢٥", -4.25],
    ["spaces around", "  ٧  ", 7],
    ["a leading Arabic decimal point", "٫٥", 0.5],
    ["the program's own grouping", "1,500", 1500],
    ["grouping with a fraction", "12,345.5", 12345.5],
    ["a single comma as the decimal point", "1,5", 1.5],
    ["a comma after a lone zero as the decimal point", "0,750", 0.75],
    ["a comma with Arabic-Indic digits as the decimal point", "١,٢٥", 1.25],
    ["a trailing point while typing", "٢٫", 2],
    ["an exponent", "1e308", 1e308],
    ["a scanned barcode", "6291234567895", 6291234567895],
  ])("reads %s", (_label, text, expected) => {
    expect(readTypedNumber(text)).toBe(expected);
  });

  it.each<[string, string]>([
    ["empty text", ""],
    ["white space", "   "],
    ["letters", "abc"],
    ["Arabic letters after digits", "٣٥٠٠ ل.س"],
    ["a thousands separator out of place", "١٬٥"],
    ["a thousands separator in the fraction", "1.500٬000"],
    ["two decimal points", "١٫٢٫٣"],
    ["a comma and a point that are no grouping", "1.500,5"],
    ["commas that are no grouping", "1,234,5"],
    ["an exponent beyond double range", "1e400"],
    ["hexadecimal", "0x1A"],
    ["the Arabic comma", "١،٥"],
  ])("refuses %s", (_label, text) => {
    expect(readTypedNumber(text)).toBeNull();
  });
});

describe("readTypedQuantity", () => {
  it.each<[string, string, number | null]>([
    ["a weight with a decimal comma", "1,500", 1.5],
    ["a larger weight with a decimal comma", "12,500", 12.5],
    ["a comma after a lone zero", "0,750", 0.75],
    ["Arabic-Indic digits with a decimal comma", "١,٥٠٠", 1.5],
    ["Arabic-Indic digits with the Arabic decimal point", "١٫٥", 1.5],
    ["the Arabic thousands separator", "١٬٥٠٠", 1500],
    ["Extended Arabic-Indic digits", "۲٫۲۵", 2.25],
    ["a decimal point", "1.5", 1.5],
    ["spaces around", "  ٣  ", 3],
    ["a second comma", "1,500,5", null],
    ["a comma beside a point", "1,500.5", null],
    ["a comma and the Arabic decimal point", "1,5٫0", null],
    ["letters", "abc", null],
    ["blank text", "  ", null],
  ])("reads %s", (_label, text, expected) => {
    expect(readTypedQuantity(text)).toBe(expected);
  });
});

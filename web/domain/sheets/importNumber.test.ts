import { describe, expect, it } from "vitest";
import { parseImportNumber } from "./importNumber";

describe("parseImportNumber", () => {
  it.each([
    ["١٬٢٣٤٫٥ ل.س", 1234.5],
    ["1,234", 1234],
    ["12,5", 12.5],
    ["1.234", 1.234],
    ["1.234.567", 1234567],
    ["1.234,56", 1234.56],
    ["1,234.56", 1234.56],
    ["1,234,567", 1234567],
    ["12,34", 12.34],
    ["(1,250)", -1250],
    ["5-", -5],
    ["-5", -5],
    ["-5-", 5],
    ["٥٠٠$", 500],
    ["۱۲ ليرة", 12],
    ["7 ل س", 7],
    ["USD 3", 3],
    ["1\u00a0500", 1500],
    ["\u200f250\u200e", 250],
    ["", null],
    ["  ", null],
    ["abc", null],
    ["1e5", null],
    ["-", null],
    ["()", null],
    ["1,2,3", null],
  ])("%j is %j", (cell, value) => {
    expect(parseImportNumber(cell)).toBe(value);
  });
});

import { describe, expect, it } from "vitest";
import { gs1CheckDigit, isScannableCode, productCodeFromSeq } from "./productCodes";

describe("gs1CheckDigit", () => {
  it.each([
    ["400638133393", 1], // EAN-13 4006381333931
    ["03600029145", 2], // UPC-A 036000291452
    ["629104150021", 3], // EAN-13 6291041500213
    ["21000001001", 9],
  ])("the check digit of %s is %s", (digits, expected) => {
    expect(gs1CheckDigit(digits)).toBe(expected);
  });
});

describe("productCodeFromSeq", () => {
  it.each([
    [1001, "210000010019"],
    [1, "210000000010"],
    [999_999_999, "219999999992"],
  ])("counter value %s gives %s", (n, code) => {
    expect(productCodeFromSeq(n)).toBe(code);
    expect(code.slice(-1)).toBe(String(gs1CheckDigit(code.slice(0, 11))));
  });

  it.each([[0], [-1], [1_000_000_000], [1.5], [NaN]])("refuses the counter value %s", (n) => {
    expect(() => productCodeFromSeq(n)).toThrow(
      expect.objectContaining({
        name: "DomainError",
        code: "INVALID",
        message: "تسلسل الرمز خارج المجال",
      }),
    );
  });
});

describe("isScannableCode", () => {
  it.each<[unknown, boolean]>([
    ["12345", true],
    [" 1234 ", true],
    ["12345678901234567890", true],
    ["123", false],
    ["123456789012345678901", false],
    ["12A45", false],
    ["12-345", false],
    ["١٢٣٤٥", false], // a scanner types ASCII digits
    ["", false],
    [12345, false],
    [null, false],
  ])("isScannableCode(%j) is %s", (code, expected) => {
    expect(isScannableCode(code)).toBe(expected);
  });
});

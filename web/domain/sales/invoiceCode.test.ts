import { describe, expect, it } from "vitest";
import {
  invoiceCheckDigits,
  invoiceCode,
  parseInvoiceCode,
  receiptBarcode,
  TEST_INVOICE,
} from "./invoiceCode";

describe("invoiceCode", () => {
  it("keeps the check digits to the id: numbers 5 and 6 differ only in the number digits", () => {
    const five = invoiceCode({ id: "INV-1005-K3Z", number: 5 });
    const six = invoiceCode({ id: "INV-1005-K3Z", number: 6 });
    expect(five).toMatch(/^9900000005\d\d$/);
    expect(six.slice(0, 10)).toBe("9900000006");
    expect(six.slice(10)).toBe(five.slice(10));
  });

  it("gives ids that differ by one character different check digits", () => {
    const ids = ["INV-1001-K3Z", "INV-1001-K3Y", "INV-1001-K3Z-2", "INV-1002-K3Z", "TEST"];
    const digits = ids.map(invoiceCheckDigits);
    expect(new Set(digits).size).toBe(ids.length);
  });

  it("counts code points, not UTF-16 units", () => {
    expect(invoiceCheckDigits("\u{1F600}")).not.toBe(invoiceCheckDigits("\uD83D\uDE00x"));
    expect(invoiceCheckDigits("\u{1F600}")).toMatch(/^\d\d$/);
  });

  it.each([
    ["100,000,000", 100_000_000],
    ["12.5", 12.5],
    ["a negative number", -1],
    ["a numeric text", "1001"],
    ["no number", undefined],
    ["NaN", Number.NaN],
  ])("is empty for %s", (_label, number) => {
    expect(invoiceCode({ id: "INV-1", number })).toBe("");
  });

  it("codes the largest number and zero", () => {
    expect(invoiceCode({ id: "X", number: 99_999_999 })).toMatch(/^9999999999\d\d$/);
    expect(invoiceCode(TEST_INVOICE)).toBe(`9900000000${invoiceCheckDigits("TEST")}`);
  });
});

describe("parseInvoiceCode", () => {
  const code = invoiceCode({ id: "INV-1234-AB1", number: 1234 });
  const toIndic = (text: string, zero: number) =>
    text.replace(/\d/g, (d) => String.fromCodePoint(zero + Number(d)));

  it.each([
    ["ASCII", code],
    ["Arabic-Indic digits with spaces", `  ${toIndic(code, 0x0660)}\t`],
    ["Extended Arabic-Indic digits", toIndic(code, 0x06f0)],
    ["mixed digit sets", toIndic(code.slice(0, 6), 0x0660) + code.slice(6)],
  ])("reads %s", (_label, text) => {
    expect(parseInvoiceCode(text)).toEqual({ code, number: 1234 });
  });

  it.each([
    ["13 digits", `${code}0`],
    ["11 digits", code.slice(0, 11)],
    ["another prefix", `98${code.slice(2)}`],
    ["a letter inside", `${code.slice(0, 5)}A${code.slice(6)}`],
    ["an EAN-13 product code", "6291041500213"],
    ["a space inside", `${code.slice(0, 6)} ${code.slice(6)}`],
    ["not a text", 990000123456],
  ])("answers null for %s", (_label, text) => {
    expect(parseInvoiceCode(text)).toBeNull();
  });
});

describe("receiptBarcode", () => {
  const invoice = { id: "INV-1001-K3Z", number: 1001 };

  it("follows the printer's barcode option", () => {
    expect(receiptBarcode(invoice, { barcode: true })).toBe(invoiceCode(invoice));
    expect(receiptBarcode(invoice, {})).toBe(invoiceCode(invoice));
    expect(receiptBarcode(invoice, { barcode: false })).toBe("");
  });
});

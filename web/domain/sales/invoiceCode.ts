/** The receipt barcode text: "99", the invoice number in 8 digits, and 2 check digits of the id. */
import { latinDigits } from "../numbers";

export const INVOICE_CODE_PREFIX = "99";
export const INVOICE_CODE_DIGITS = 8;
const MAX_CODED_NUMBER = 99_999_999;

/** The invoice reference of the test print; its code opens no invoice. */
export const TEST_INVOICE = { id: "TEST", number: 0 } as const;

export interface InvoiceRef {
  id: unknown;
  number: unknown;
}

export interface ParsedInvoiceCode {
  code: string;
  number: number;
}

// The receipt printer and the lookup must agree on these three forever: printed receipts carry them.
const CHECK_START = 17;
const CHECK_MULTIPLIER = 31;
const CHECK_MODULUS = 9973;

/** Two digits drawn from the invoice id, so a number typed for one database opens nothing on another. */
export function invoiceCheckDigits(id: string): string {
  let h = CHECK_START;
  for (const ch of id) {
    h = (h * CHECK_MULTIPLIER + (ch.codePointAt(0) ?? 0)) % CHECK_MODULUS;
  }
  return String(h % 100).padStart(2, "0");
}

export function invoiceCode(invoice: InvoiceRef): string {
  const number = invoice.number;
  if (
    typeof number !== "number" ||
    !Number.isInteger(number) ||
    number < 0 ||
    number > MAX_CODED_NUMBER
  ) {
    return "";
  }
  const digits = String(number).padStart(INVOICE_CODE_DIGITS, "0");
  return INVOICE_CODE_PREFIX + digits + invoiceCheckDigits(String(invoice.id ?? ""));
}

const INVOICE_CODE_PATTERN = new RegExp(
  `^${INVOICE_CODE_PREFIX}(\\d{${INVOICE_CODE_DIGITS}})\\d{2}$`,
);

/** Reads a scanned or typed receipt code; the check digits are verified by the lookup, not here. */
export function parseInvoiceCode(text: unknown): ParsedInvoiceCode | null {
  if (typeof text !== "string") return null;
  // Scanners and keyboards in an Arabic layout may send Arabic-Indic digits.
  const code = latinDigits(text.trim());
  const match = INVOICE_CODE_PATTERN.exec(code);
  if (!match) return null;
  return { code, number: Number(match[1]) };
}

export interface ReceiptBarcodeOptions {
  barcode?: boolean;
}

/** The code printed under a receipt, or an empty text when the printer settings turn it off. */
export function receiptBarcode(invoice: InvoiceRef, options: ReceiptBarcodeOptions): string {
  if (options.barcode === false) return "";
  return invoiceCode(invoice);
}

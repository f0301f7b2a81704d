/** Internal 12-digit product codes for products that have no barcode. */
import { DomainError } from "./errors";

const CODE_PREFIX = "21";
const SEQ_LIMIT = 1_000_000_000;

/** GS1 modulo-10 check digit (EAN-13, UPC-A): weights 3, 1, 3, … from the rightmost digit. */
export function gs1CheckDigit(digits: string): number {
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    const fromRight = digits.length - 1 - i;
    sum += Number(digits[i]) * (fromRight % 2 === 0 ? 3 : 1);
  }
  return (10 - (sum % 10)) % 10;
}

/** "21", the counter value padded to 9 digits, and the check digit. */
export function productCodeFromSeq(n: number): string {
  if (!Number.isInteger(n) || n <= 0 || n >= SEQ_LIMIT) {
    throw new DomainError("INVALID", "تسلسل الرمز خارج المجال");
  }
  const body = CODE_PREFIX + String(n).padStart(9, "0");
  return body + String(gs1CheckDigit(body));
}

/** 4 to 20 ASCII digits once trimmed: what a scanner can type. */
export function isScannableCode(code: unknown): boolean {
  return typeof code === "string" && /^[0-9]{4,20}$/.test(code.trim());
}

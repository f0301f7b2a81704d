/** The checks every sale line and the sale's own figures pass before any database work. */
import { DomainError } from "../errors";

export interface SaleLineInput {
  name?: unknown;
  qty_milli: unknown;
  unit_price_minor: unknown;
  unit_cost_minor?: unknown;
}

function isInteger(value: unknown, min: number): value is number {
  return typeof value === "number" && Number.isSafeInteger(value) && value >= min;
}

function fitsAmount(qtyMilli: number, unitMinor: number): boolean {
  return qtyMilli * unitMinor <= Number.MAX_SAFE_INTEGER;
}

/**
 * Quantity a positive integer of thousandths, price and cost non-negative integers of
 * hundredths, and quantity × price (or cost) small enough to be counted exactly.
 */
export function checkSaleLine(line: SaleLineInput): void {
  const name = typeof line.name === "string" ? line.name : "";
  const { qty_milli: qty, unit_price_minor: price, unit_cost_minor: cost } = line;
  if (!isInteger(qty, 1)) throw new DomainError("INVALID_QTY", `كمية غير صحيحة: ${name}`);
  if (!isInteger(price, 0)) throw new DomainError("INVALID_PRICE", `سعر غير صحيح: ${name}`);
  if (cost !== undefined && cost !== null && !isInteger(cost, 0)) {
    throw new DomainError("INVALID_PRICE", `كلفة غير صحيحة: ${name}`);
  }
  // The typed quantity is the usual culprit (a barcode scanned into the quantity field).
  if (!fitsAmount(qty, price)) throw new DomainError("INVALID_QTY", `كمية غير صحيحة: ${name}`);
  if (typeof cost === "number" && !fitsAmount(qty, cost)) {
    throw new DomainError("INVALID_PRICE", `كلفة غير صحيحة: ${name}`);
  }
}

export interface SaleFiguresInput {
  discount_minor?: unknown;
  vat_rate_pct?: unknown;
  rounding_step_minor?: unknown;
}

export const MAX_VAT_RATE_PCT = 100;

/** Discount and rounding step integers of hundredths, the VAT rate a percentage from 0 to 100; absent means 0. */
export function checkSaleFigures(figures: SaleFiguresInput): void {
  const {
    discount_minor: discount = 0,
    vat_rate_pct: vat = 0,
    rounding_step_minor: step = 0,
  } = figures;
  if (!isInteger(discount, Number.MIN_SAFE_INTEGER))
    throw new DomainError("INVALID_AMOUNT", "مبلغ الخصم غير صحيح");
  if (typeof vat !== "number" || !(vat >= 0 && vat <= MAX_VAT_RATE_PCT)) {
    throw new DomainError("INVALID", "نسبة الضريبة غير صحيحة");
  }
  if (!isInteger(step, 0)) throw new DomainError("INVALID", "خطوة التقريب غير صحيحة");
}

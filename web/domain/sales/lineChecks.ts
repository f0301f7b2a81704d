/** The checks every sale line passes before any database work. */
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

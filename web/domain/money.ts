/**
 * Money and quantity arithmetic shared by the screens and the backend, so both sides reach the
 * same figures. Stored money is integer hundredths of a pound (`_minor`), stored quantities
 * integer thousandths of a unit (`_milli`).
 */
import { DomainError } from "./errors";
import { numberOrNaN, readNumber, readTypedQuantity, roundHalfUp } from "./numbers";

/** Sale-price rounding steps of re-priced dollar prices, whole pounds (0 = none). */
export const PRICE_ROUNDING_STEPS = [0, 100, 250, 500, 1000] as const;

/** The sales screen's choices of total rounding, whole pounds. */
export const TOTAL_ROUNDING_OPTIONS: ReadonlyArray<{ value: number; label: string }> = [
  { value: 0, label: "بدون تقريب" },
  { value: 500, label: "لأعلى 500" },
  { value: 1000, label: "لأعلى 1,000" },
];

/**
 * round(qty_milli × unit_minor ÷ 1000): the one rule that turns a quantity and a unit price or
 * cost into an amount. A product beyond 2^53 would lose units silently, so it is refused.
 */
export function amountMinor(qtyMilli: unknown, unitMinor: unknown): number {
  const product = readNumber(qtyMilli) * readNumber(unitMinor);
  if (!(Math.abs(product) <= Number.MAX_SAFE_INTEGER)) {
    throw new DomainError("INVALID_QTY", "كمية غير صحيحة");
  }
  // Below 2^53 the quotient of an integer product lands on the right side of every half.
  return roundHalfUp(product / 1000);
}

/** Rounded to 2 decimals, halves upward. */
export function round2(n: unknown): number {
  return roundHalfUp(readNumber(n) * 100) / 100;
}

/** Nearest multiple of the step (never below one step), or whole pounds without a step. */
export function roundPriceToStep(price: unknown, step: unknown): number {
  const amount = readNumber(price);
  if (amount <= 0) return 0;
  const by = Math.max(0, readNumber(step));
  if (by === 0) return roundHalfUp(amount);
  return Math.max(by, roundHalfUp(amount / by) * by);
}

/** Sale price in pounds of a dollar price. */
export function sellFromDollars(usd: unknown, rate: unknown, step: unknown): number {
  return roundPriceToStep(readNumber(usd) * readNumber(rate), step);
}

/** Cost in pounds of a dollar cost; a cost is never rounded to a step. */
export function costFromDollars(usd: unknown, rate: unknown): number {
  return roundHalfUp(readNumber(usd) * readNumber(rate));
}

/** A quantity, typed text read as a typed quantity (its first "," the decimal point), 0 when it is no number, kept to 3 decimals. */
export function parseQty(text: unknown): number {
  const n = typeof text === "string" ? (readTypedQuantity(text) ?? 0) : readNumber(text);
  const qty = roundHalfUp(n * 1000) / 1000;
  return Number.isFinite(qty) ? qty : 0;
}

/** The value times the factor, rounded; NaN when it is not a number or the result is no exact integer. */
function scaledOrNaN(value: unknown, factor: number): number {
  const result = roundHalfUp(numberOrNaN(value) * factor);
  return Number.isSafeInteger(result) ? result : Number.NaN;
}

/** Pounds to integer hundredths; NaN for a mistyped value, which every range check then refuses. */
export const minorOrNaN = (amount: unknown): number => scaledOrNaN(amount, 100);
/** Units to integer thousandths; NaN for a mistyped value. */
export const milliOrNaN = (quantity: unknown): number => scaledOrNaN(quantity, 1000);

/** What a mistyped or out-of-range number is refused with: the calling action's own code. */
export type NumberRefusal = () => DomainError;

function scaledOrRefused(value: unknown, factor: number, refuse: NumberRefusal): number {
  const result = scaledOrNaN(value, factor);
  if (Number.isNaN(result)) throw refuse();
  return result;
}

/**
 * Pounds (a number or a decimal text) to integer hundredths. Anything else, or an amount too large
 * to be stored exactly, is refused with the caller's error, never read as 0.
 */
export const toMinor = (amount: unknown, refuse: NumberRefusal): number =>
  scaledOrRefused(amount, 100, refuse);
/** Units to integer thousandths, refused as toMinor refuses. */
export const toMilli = (quantity: unknown, refuse: NumberRefusal): number =>
  scaledOrRefused(quantity, 1000, refuse);
export const fromMinor = (minor: unknown): number => readNumber(minor) / 100;
export const fromMilli = (milli: unknown): number => readNumber(milli) / 1000;

import { DomainError } from "../domain/errors";
import { readNumber, roundHalfUp } from "../domain/numbers";

function scaled(value: unknown, factor: number): number {
  const result = roundHalfUp(readNumber(value) * factor);
  // Beyond this the integer column would silently get an inexact value.
  if (!Number.isSafeInteger(result)) throw new DomainError("INVALID", "الرقم خارج المجال");
  return result;
}

/** Pounds (a number or a decimal text; anything else counts as 0) to integer hundredths. */
export const toMinor = (amount: unknown): number => scaled(amount, 100);
/** Units (as for toMinor) to integer thousandths. */
export const toMilli = (quantity: unknown): number => scaled(quantity, 1000);
export const fromMinor = (minor: unknown): number => readNumber(minor) / 100;
export const fromMilli = (milli: unknown): number => readNumber(milli) / 1000;

/** A stored JSON text as a value; empty, missing or malformed text gives an empty object. */
export function parseJsonObject(text: unknown): unknown {
  if (typeof text !== "string" || !text.trim()) return {};
  try {
    return JSON.parse(text);
  } catch {
    return {};
  }
}

/** The prefix and the first 12 hexadecimal digits of a fresh UUID, upper case. */
export function newPrefixedId(prefix: string): string {
  return prefix + globalThis.crypto.randomUUID().replace(/-/g, "").slice(0, 12).toUpperCase();
}

export function omitKeys(
  source: Record<string, unknown>,
  keys: ReadonlySet<string>,
): Record<string, unknown> {
  return Object.fromEntries(Object.entries(source).filter(([key]) => !keys.has(key)));
}

export function notAvailable(): never {
  throw new DomainError("NOT_AVAILABLE", "هذه الميزة غير متاحة في نسخة الجهاز بعد");
}

/** The keys stored in columns; every other key of an incoming record goes to `extra_json`. */
export const PRODUCT_FIELDS: ReadonlySet<string> = new Set([
  "id", "merchant_id", "code", "name", "category", "unit", "sell", "buy", "qty", "min_qty",
  "created_at", "has_recipe", "track_stock",
]);
export const CLIENT_FIELDS: ReadonlySet<string> = new Set([
  "id", "merchant_id", "name", "phone", "created_at", "balance",
]);
export const EXPENSE_FIELDS: ReadonlySet<string> = new Set([
  "id", "merchant_id", "title", "amount", "category", "created_at",
]);

export const PAYMENT_METHODS = ["cash", "card", "wallet", "debt"] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

/** Values of the export file as the tables take them. */
import { plainObject } from "../../domain/json";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import type { LegacyObject } from "./legacyExport";

/** A time that parses as a date as ISO-8601 UTC text, else the fallback. */
export function isoOr(value: unknown, fallback: string): string {
  if (typeof value !== "string" && typeof value !== "number") return fallback;
  const ms = typeof value === "number" ? value : Date.parse(value);
  if (!Number.isFinite(ms)) return fallback;
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? fallback : date.toISOString();
}

/** Pounds to hundredths, units to thousandths; a missing or unreadable value is 0. */
export const minorOf = (value: unknown): number => roundHalfUp(readNumber(value) * 100);
export const milliOf = (value: unknown): number => roundHalfUp(readNumber(value) * 1000);

/** The list under a key, its entries as objects; a missing list is empty. */
export function listOf(document: LegacyObject, key: string): LegacyObject[] {
  const value = document[key];
  return Array.isArray(value) ? value.map((entry) => plainObject<LegacyObject>(entry)) : [];
}

export const hasText = (value: unknown): boolean =>
  (typeof value === "string" && value.trim() !== "") || typeof value === "number";

export const idOf = (value: unknown): string | null =>
  typeof value === "string" && value !== ""
    ? value
    : typeof value === "number"
      ? String(value)
      : null;

export function without(record: LegacyObject, keys: readonly string[]): LegacyObject {
  const copy: LegacyObject = {};
  for (const [key, value] of Object.entries(record)) if (!keys.includes(key)) copy[key] = value;
  return copy;
}

/** Reading the items an import panel sends: texts cut to their limits and optional numbers. */
import { DomainError } from "../../domain/errors";
import { isBlank, numberOrNull, roundHalfUp } from "../../domain/numbers";
import { cutToCodePoints } from "../../domain/text";

export const IMPORT_MAX_ROWS = 20000;

export interface InvalidItem {
  index: number;
  reason: string;
}

/** The items of a payload, refused when there are none or more than one call may carry. */
export function importItems(value: unknown, emptyMessage: string): unknown[] {
  if (!Array.isArray(value) || value.length === 0) throw new DomainError("EMPTY", emptyMessage);
  if (value.length > IMPORT_MAX_ROWS) {
    throw new DomainError("INVALID", `الملف كبير جدًا (أكثر من ${IMPORT_MAX_ROWS} سطر)`);
  }
  return value;
}

/** A text field trimmed and cut; anything that is not text or a number is empty. */
export function importText(value: unknown, max: number): string {
  const text = typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
  return cutToCodePoints(text.trim(), max);
}

/** Null when missing or empty, the number when numeric, else NaN (refused by the caller). */
export function parseOptionalNumber(value: unknown): number | null {
  if (isBlank(value)) return null;
  return numberOrNull(value) ?? Number.NaN;
}

/** Pounds or units scaled to an integer column; NaN when out of the safe range. */
export function scaledOrNaN(value: number, scale: number): number {
  const scaled = roundHalfUp(value * scale);
  return Number.isSafeInteger(scaled) ? scaled : Number.NaN;
}

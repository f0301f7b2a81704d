/** Reading numbers typed by people and sent by screens, and the one rounding rule. */

const ARABIC_INDIC_ZERO = 0x0660;
const PERSIAN_ZERO = 0x06f0;
const ARABIC_DECIMAL_SEPARATOR = "\u066b";

// One optional sign, digits with at most one point, an optional exponent. Written without
// nested quantifiers so a long hostile text is rejected in linear time.
const DECIMAL_TEXT = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** Arabic-Indic (٠-٩) and Persian (۰-۹) digits become ASCII digits; the rest is kept. */
export function latinDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (digit) => {
    const code = digit.charCodeAt(0);
    const zero = code >= PERSIAN_ZERO ? PERSIAN_ZERO : ARABIC_INDIC_ZERO;
    return String(code - zero);
  });
}

/** A typed number in plain form: trimmed, ASCII digits, "٫" as the decimal point. */
export function normaliseNumberText(text: string): string {
  return latinDigits(text.trim()).split(ARABIC_DECIMAL_SEPARATOR).join(".");
}

/**
 * A value as a finite number, 0 when it is not one. Texts must be plain decimals (no hex,
 * no "Infinity", no separators); objects are never coerced, so no foreign code runs.
 */
export function readNumber(value: unknown): number {
  return numberOrNull(value) ?? 0;
}

/** A value read as readNumber reads it, but null when it is not a number, for callers that must refuse it. */
export function numberOrNull(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string") return null;
  const text = normaliseNumberText(value);
  if (!DECIMAL_TEXT.test(text)) return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

/** A typed number as numberOrNull reads it, NaN for anything else: NaN fails every range check, so it is refused, never read as 0. */
export function numberOrNaN(value: unknown): number {
  return numberOrNull(value) ?? Number.NaN;
}

/** A value a payload left out: undefined, null or blank text. */
export function isBlank(value: unknown): boolean {
  return (
    value === undefined || value === null || (typeof value === "string" && value.trim() === "")
  );
}

/** Nearest integer, exact halves towards +infinity (2.5 → 3, −2.5 → −2); never −0. */
export function roundHalfUp(n: number): number {
  return Math.round(n) + 0;
}

/** Reading numbers typed by people and sent by screens, and the one rounding rule. */

const ARABIC_INDIC_ZERO = 0x0660;
const PERSIAN_ZERO = 0x06f0;
const ARABIC_DECIMAL_SEPARATOR = "\u066b";
const ARABIC_THOUSANDS_SEPARATOR = "\u066c";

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

// Whole groups of three after a first group of one to three digits that is not a lone 0:
// "1,500" and "١٢٬٥٠٠" are grouped; "0,750" and "1,5" are not.
const GROUPED_TEXT = /^[+-]?(?:[1-9]\d{0,2})(?:[,\u066c]\d{3})+(?:\.\d*)?$/;

/**
 * What people type, in plain form: "٬" and "," between groups of three are thousands separators;
 * any other single "," is the decimal point (as "٫" is); anything else stays for the reader to refuse.
 */
function typedDecimalText(text: string): string {
  const plain = normaliseNumberText(text);
  if (GROUPED_TEXT.test(plain)) return plain.replace(/[,\u066c]/g, "");
  if (plain.includes(ARABIC_THOUSANDS_SEPARATOR)) return plain;
  const commas = plain.split(",").length - 1;
  return commas === 1 && !plain.includes(".") ? plain.replace(",", ".") : plain;
}

/**
 * The one reader of a number typed into a field or a prompt: Arabic-Indic (٠-٩) and Extended
 * Arabic-Indic (۰-۹) digits read as Latin, "٫" as the decimal point, "٬" as the thousands
 * separator, and the program's own "1,500" as 1500. Null for blank text or text that is no number.
 */
export function readTypedNumber(text: string): number | null {
  return numberOrNull(typedDecimalText(text));
}

/**
 * A typed quantity: read as readTypedNumber reads a number, except that its first "," is the
 * decimal point (a weight typed "1,500" is a kilo and a half, never 1500 kilos), so a text with a
 * second "," or a "." beside one is no number. Null for blank text or text that is no number.
 */
export function readTypedQuantity(text: string): number | null {
  const plain = normaliseNumberText(text);
  return plain.includes(",") ? numberOrNull(plain.replace(",", ".")) : readTypedNumber(plain);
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

import { latinDigits } from "../numbers";

const CURRENCY_MARKS = /ل\.?\s*س\.?|ليرة|ليره|دولار|usd|syp|\$/gi;
const SPACES_AND_MARKS = /[\s\u00a0\u200e\u200f\u066c]/g;
// A whole part of zero is never followed by a thousands group: "0,750" is the decimal 0.75.
const COMMA_THOUSANDS = /^(?!0+,)\d{1,3}(?:,\d{3})+$/;

function plainDecimal(text: string): string {
  const comma = text.lastIndexOf(",");
  const dot = text.lastIndexOf(".");
  if (comma >= 0 && dot >= 0) {
    return comma > dot ? text.replace(/\./g, "").replace(",", ".") : text.replace(/,/g, "");
  }
  if (comma >= 0)
    return COMMA_THOUSANDS.test(text) ? text.replace(/,/g, "") : text.replace(/,/g, ".");
  if (text.indexOf(".") !== dot) return text.replace(/\./g, "");
  return text;
}

/**
 * A number as accounting programs export it: Arabic digits and separators, currency marks,
 * thousands groups and negatives in parentheses or with a trailing minus. Null when it is none.
 */
export function parseImportNumber(cell: unknown): number | null {
  let text = latinDigits(String(cell ?? "").trim());
  if (!text) return null;
  text = text
    .replace(CURRENCY_MARKS, "")
    .replace(/\u066b/g, ".")
    .replace(SPACES_AND_MARKS, "");
  let negative = false;
  if (text.length >= 2 && text.startsWith("(") && text.endsWith(")")) {
    negative = true;
    text = text.slice(1, -1);
  }
  if (text.endsWith("-")) {
    negative = true;
    text = text.slice(0, -1);
  }
  if (text.startsWith("-")) {
    negative = !negative;
    text = text.slice(1);
  }
  if (!/^[\d.,]+$/.test(text) || !/\d/.test(text)) return null;
  const value = Number(plainDecimal(text));
  if (!Number.isFinite(value)) return null;
  return negative ? -value : value;
}

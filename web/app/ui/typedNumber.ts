// Whether a typed number is taken, and why not: shared by the number fields and the prompts.
import {
  MAX_AMOUNT,
  MAX_DOLLARS,
  MAX_PERCENT,
  MAX_QTY,
  maxPriceAt,
  maxQtyAt,
} from "../../domain/numberBounds";
import { readTypedNumber, readTypedQuantity } from "../../domain/numbers";
import { MAX_MARKUP_PCT } from "../../domain/recipes/recipeCosting";
import { formatNumber } from "../format/format";

export interface NumberBounds {
  min?: number;
  max?: number;
  /** Whole numbers only (counts). */
  whole?: boolean;
  /** Said after the largest value when the bound comes from another field (" بهذا السعر"). */
  maxNote?: string;
  /** A quantity: its first "," is the decimal point. */
  quantity?: boolean;
}

export type TypedCheck = { value: number } | { refusal: string };

/** The reader of a field's text: quantities take their first "," as the decimal point. */
export function typedReader(quantity: boolean | undefined): (text: string) => number | null {
  return quantity ? readTypedQuantity : readTypedNumber;
}

/** What a typed text stands for: empty is 0; otherwise its number, or why it is refused. */
export function checkTypedNumber(
  text: string,
  { min, max, whole, maxNote, quantity }: NumberBounds,
): TypedCheck {
  const number = text.trim() === "" ? 0 : typedReader(quantity)(text);
  if (number === null) return { refusal: "ليس رقمًا: اكتب أرقامًا فقط" };
  if (max !== undefined && number > max) {
    return { refusal: `أكبر من المسموح: ${formatNumber(max)} على الأكثر${maxNote ?? ""}` };
  }
  if (min !== undefined && number < min) {
    return { refusal: `أقل من المسموح: ${formatNumber(min)} على الأقل` };
  }
  if (whole && !Number.isInteger(number)) return { refusal: "عدد صحيح فقط، بلا كسور" };
  return { value: number };
}

/** Any one amount of money in pounds. */
export const AMOUNT_BOUNDS: NumberBounds = { min: 0, max: MAX_AMOUNT };
/** A discount or offer percentage. */
export const PERCENT_BOUNDS: NumberBounds = { min: 0, max: MAX_PERCENT };
/** A recipe's wanted profit over its cost, in percent. */
export const MARKUP_BOUNDS: NumberBounds = { min: 0, max: MAX_MARKUP_PCT };
/** A price or cost in dollars. */
export const DOLLAR_BOUNDS: NumberBounds = { min: 0, max: MAX_DOLLARS };
/** A quantity that is no line of a sale (a stock count, a threshold). */
export const QTY_BOUNDS: NumberBounds = { min: 0, max: MAX_QTY, quantity: true };

/** A line's quantity and unit price, each bounded by the other so the line stays countable. */
export function lineBounds(qty: number, price: number): { qty: NumberBounds; price: NumberBounds } {
  const maxQty = maxQtyAt(price);
  const maxPrice = maxPriceAt(qty);
  return {
    qty: {
      min: 0,
      max: maxQty,
      maxNote: maxQty < MAX_QTY ? " بهذا السعر" : undefined,
      quantity: true,
    },
    price: {
      min: 0,
      max: maxPrice,
      maxNote: maxPrice < MAX_AMOUNT ? " بهذه الكمية" : undefined,
    },
  };
}

/** Why the text a plain field holds is refused, or null when it is taken. */
export function refusalOf(text: string, bounds: NumberBounds): string | null {
  const checked = checkTypedNumber(text, bounds);
  return "refusal" in checked ? checked.refusal : null;
}

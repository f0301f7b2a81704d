/**
 * A recipe as the screen sends it (units and pounds) checked and turned into stored units.
 * A value that is not a number is refused: read as 0 it would save a wrong recipe silently.
 */
import { DomainError } from "../../domain/errors";
import {
  invalidYield,
  MAX_MARKUP_PCT,
  MAX_RECIPE_LINES,
  MAX_RECIPE_MILLI,
} from "../../domain/recipes/recipeCosting";
import type { RecipeLine } from "../../domain/recipes/recipeGraph";
import { milliOrNaN, minorOrNaN } from "../../domain/money";
import { isBlank, numberOrNaN } from "../../domain/numbers";
import { plainObject } from "../../domain/json";

export interface RecipePayload {
  product_id?: unknown;
  yield?: unknown;
  target_markup_pct?: unknown;
  lines?: unknown;
  sell?: unknown;
}

export interface RecipeInput {
  product_id: string;
  yield_milli: number;
  target_markup_pct: number | null;
  /** The lines as sent; their quantities are checked once the product is known. */
  lines: unknown[];
  /** The new sale price in hundredths; null leaves the price alone. */
  price_minor: number | null;
}

const isWithin = (n: number, low: number, high: number): boolean =>
  Number.isInteger(n) && n >= low && n <= high;

export function checkRecipePayload(payload: RecipePayload): RecipeInput {
  const lines = Array.isArray(payload.lines) ? payload.lines : [];
  if (lines.length === 0) {
    throw new DomainError(
      "EMPTY_RECIPE",
      "أضف مكوّنًا واحدًا على الأقل. لإزالة الوصفة استخدم زر الإزالة.",
    );
  }
  if (lines.length > MAX_RECIPE_LINES) {
    throw new DomainError("INVALID", `الوصفة طويلة جدًا (الحد ${MAX_RECIPE_LINES} مكوّنًا)`);
  }
  const yieldMilli = isBlank(payload.yield) ? 1000 : milliOrNaN(payload.yield);
  if (!isWithin(yieldMilli, 1, MAX_RECIPE_MILLI)) invalidYield();

  const markup = isBlank(payload.target_markup_pct) ? null : numberOrNaN(payload.target_markup_pct);
  if (markup !== null && !isWithin(markup, 0, MAX_MARKUP_PCT)) {
    throw new DomainError("INVALID", "نسبة الربح المطلوبة غير صحيحة");
  }
  const price = isBlank(payload.sell) ? null : minorOrNaN(payload.sell);
  if (price !== null && !isWithin(price, 0, Number.MAX_SAFE_INTEGER)) {
    throw new DomainError("INVALID_PRICE", "سعر البيع غير صحيح");
  }
  return {
    product_id: isBlank(payload.product_id) ? "" : String(payload.product_id),
    yield_milli: yieldMilli,
    target_markup_pct: markup,
    lines,
    price_minor: price,
  };
}

const lineFields = (line: unknown) => plainObject<{ ingredient_id?: unknown; qty?: unknown }>(line);

const ingredientOf = (line: unknown): string => {
  const id = lineFields(line).ingredient_id;
  return isBlank(id) ? "" : String(id);
};

/** The ingredient ids the lines name, to look them up at once. */
export const lineIngredientIds = (lines: readonly unknown[]): string[] => lines.map(ingredientOf);

/**
 * Each line's ingredient and quantity in thousandths, checked line by line in order: the
 * quantity, then that the ingredient is one of the active products.
 */
export function checkRecipeLines(
  lines: readonly unknown[],
  activeIds: ReadonlySet<string>,
): RecipeLine[] {
  return lines.map((line) => {
    const qty = lineFields(line).qty;
    const qtyMilli = isBlank(qty) ? Number.NaN : milliOrNaN(qty);
    if (!isWithin(qtyMilli, 1, MAX_RECIPE_MILLI))
      throw new DomainError("INVALID_QTY", "كمية غير صحيحة في الوصفة");
    const ingredientId = ingredientOf(line);
    if (!activeIds.has(ingredientId)) {
      throw new DomainError("PRODUCT_NOT_FOUND", "أحد مكوّنات الوصفة غير موجود أو محذوف");
    }
    return { ingredient_id: ingredientId, qty_milli: qtyMilli };
  });
}

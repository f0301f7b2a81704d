/** Where each dish stands on cost and price, and the order the recipes page lists them in. */
import { roundHalfUp } from "../numbers";
import { markupPct } from "./recipeCosting";

export interface DishProduct {
  id: string;
  name: string;
  /** Cost and sale price in pounds. */
  buy: number;
  sell: number;
}

export interface DishRecipe {
  target_markup_pct: number | null;
  lines: ReadonlyArray<{ ingredient_id: string }>;
}

export interface DishState<P extends DishProduct = DishProduct> {
  product: P;
  cost: number;
  price: number;
  markup: number | null;
  target: number | null;
  /** Ingredients without a cost ("؟" for one missing from the products). */
  unpriced: string[];
  loss: boolean;
  belowTarget: boolean;
}

const arabicOrder = new Intl.Collator("ar");
const toMinor = (pounds: number) => roundHalfUp(pounds * 100);

export function dishState<P extends DishProduct>(
  product: P,
  recipe: DishRecipe,
  products: ReadonlyMap<string, DishProduct>,
): DishState<P> {
  const markup = markupPct(toMinor(product.buy), toMinor(product.sell));
  const target = recipe.target_markup_pct;
  const unpriced = recipe.lines.flatMap((line) => {
    const ingredient = products.get(line.ingredient_id);
    return ingredient && ingredient.buy > 0 ? [] : [ingredient?.name ?? "؟"];
  });
  return {
    product,
    cost: product.buy,
    price: product.sell,
    markup,
    target,
    unpriced,
    loss: product.sell > 0 && product.buy >= product.sell,
    belowTarget: target !== null && markup !== null && markup < target,
  };
}

function rank(state: DishState): number {
  if (state.loss) return 0;
  if (state.belowTarget) return 1;
  if (state.unpriced.length > 0) return 2;
  return 3;
}

/** Losses first, then below target, then with unpriced ingredients, then the rest; by name. */
export function orderDishes<S extends DishState>(states: readonly S[]): S[] {
  return [...states].sort(
    (a, b) => rank(a) - rank(b) || arabicOrder.compare(a.product.name, b.product.name),
  );
}

/** By name in Arabic order. */
export function byArabicName<T extends { name: string }>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => arabicOrder.compare(a.name, b.name));
}

/**
 * The product and every product whose recipe uses it, directly or through other recipes: none of
 * them may go into its recipe.
 */
export function dependentsOf(
  productId: string,
  recipes: ReadonlyArray<{ product_id: string; lines: ReadonlyArray<{ ingredient_id: string }> }>,
): Set<string> {
  const found = new Set([productId]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const recipe of recipes) {
      if (found.has(recipe.product_id)) continue;
      if (recipe.lines.some((line) => found.has(line.ingredient_id))) {
        found.add(recipe.product_id);
        grew = true;
      }
    }
  }
  return found;
}

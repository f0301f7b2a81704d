/** Which pound prices a new exchange rate or rounding step moves, worked out without writing. */
import { costFromDollars, sellFromDollars } from "./money";
import { readNumber, roundHalfUp } from "./numbers";
import { recipeCosts, type RecipeGraph } from "./recipes/recipeGraph";

export interface PricedProduct {
  id: string;
  name: string;
  price_minor: number;
  cost_minor: number;
  dollar_price: unknown;
  dollar_buy: unknown;
  has_recipe: boolean;
}

export interface RepricingEntry {
  id: string;
  name: string;
  /** The dollar sale price; 0 for a product priced in pounds. */
  dollar_price: number;
  old_sell_minor: number;
  new_sell_minor: number;
  old_buy_minor: number;
  new_buy_minor: number;
  /** The cost comes from the product's recipe. */
  recipe_cost: boolean;
}

const minorOfPounds = (pounds: number): number => roundHalfUp(pounds * 100);

/**
 * The entries of every active product (given in list order) whose sale price or cost changes
 * at the rate and step, then recipe products whose cost follows their repriced ingredients.
 */
export function repricingEntries(
  products: readonly PricedProduct[],
  graph: RecipeGraph,
  rate: number,
  step: number,
): RepricingEntry[] {
  const entries = new Map<string, RepricingEntry>();
  for (const product of products) {
    const dollarSell = readNumber(product.dollar_price);
    // A recipe product's cost is its recipe's, whatever dollar cost it carries.
    const dollarBuy = product.has_recipe ? 0 : readNumber(product.dollar_buy);
    const newSell =
      dollarSell > 0 ? minorOfPounds(sellFromDollars(dollarSell, rate, step)) : product.price_minor;
    const newBuy =
      dollarBuy > 0 ? minorOfPounds(costFromDollars(dollarBuy, rate)) : product.cost_minor;
    if (newSell === product.price_minor && newBuy === product.cost_minor) continue;
    entries.set(product.id, {
      id: product.id,
      name: product.name,
      dollar_price: dollarSell,
      old_sell_minor: product.price_minor,
      new_sell_minor: newSell,
      old_buy_minor: product.cost_minor,
      new_buy_minor: newBuy,
      recipe_cost: product.has_recipe,
    });
  }

  const costs = new Map(graph.costs);
  for (const entry of entries.values())
    if (!entry.recipe_cost) costs.set(entry.id, entry.new_buy_minor);
  const computed = recipeCosts({ ...graph, costs });

  for (const product of products) {
    const cost = computed.get(product.id);
    if (cost === undefined || cost === product.cost_minor) continue;
    const entry = entries.get(product.id);
    if (entry) {
      entry.new_buy_minor = cost;
      continue;
    }
    entries.set(product.id, {
      id: product.id,
      name: product.name,
      dollar_price: readNumber(product.dollar_price),
      old_sell_minor: product.price_minor,
      new_sell_minor: product.price_minor,
      old_buy_minor: product.cost_minor,
      new_buy_minor: cost,
      recipe_cost: true,
    });
  }
  return [...entries.values()];
}

/** Costs rolled up through nested recipes, and the check that no recipe uses itself. */
import { DomainError } from "../errors";
import { costPerUnit } from "./recipeCosting";

export interface RecipeLine {
  ingredient_id: string;
  qty_milli: number;
}

export interface GraphRecipe {
  yield_milli: number;
  lines: RecipeLine[];
}

export interface RecipeGraph {
  /** Stored `cost_minor` of every product, archived ones included. */
  costs: Map<string, number>;
  names: Map<string, string>;
  /** Recipes of products that are not archived, lines in position order. */
  recipes: Map<string, GraphRecipe>;
}

/** The computed cost of every recipe product; a recipe that reaches itself fails. */
export function recipeCosts(graph: RecipeGraph): Map<string, number> {
  const computed = new Map<string, number>();
  const inProgress = new Set<string>();

  const costOf = (id: string): number => {
    const recipe = graph.recipes.get(id);
    if (!recipe) return graph.costs.get(id) ?? 0;
    const known = computed.get(id);
    if (known !== undefined) return known;
    if (inProgress.has(id)) {
      throw new DomainError("RECIPE_CYCLE", `الصنف «${graph.names.get(id) ?? id}» داخل وصفة نفسه`);
    }
    inProgress.add(id);
    const cost = costPerUnit(
      recipe.lines.map((line) => ({
        qty_milli: line.qty_milli,
        unit_cost_minor: costOf(line.ingredient_id),
      })),
      recipe.yield_milli,
    );
    inProgress.delete(id);
    computed.set(id, cost);
    return cost;
  };

  for (const id of graph.recipes.keys()) costOf(id);
  return computed;
}

/**
 * The way from the product through ingredients back to the product (the product first and
 * last), or null when its recipe never leads back to it.
 */
export function recipeCyclePath(
  recipes: ReadonlyMap<string, GraphRecipe>,
  productId: string,
): string[] | null {
  const visited = new Set<string>();

  const search = (id: string): string[] | null => {
    for (const line of recipes.get(id)?.lines ?? []) {
      if (line.ingredient_id === productId) return [productId];
      if (visited.has(line.ingredient_id)) continue;
      visited.add(line.ingredient_id);
      const rest = search(line.ingredient_id);
      if (rest) return [line.ingredient_id, ...rest];
    }
    return null;
  };

  const path = search(productId);
  return path ? [productId, ...path] : null;
}

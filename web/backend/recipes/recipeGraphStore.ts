/** The stored recipes as a graph, and the costs rolled up through it written back. */
import { writeAudit } from "../audit/auditLog";
import { costChangesAuditDetail, type CostChange } from "../../domain/recipes/costChanges";
import { recipeCosts, type GraphRecipe, type RecipeGraph } from "../../domain/recipes/recipeGraph";
import type { DbHandle } from "../../storage/dbHandle.types";
import { fromMinor } from "../../domain/money";

interface GraphLineRow {
  [column: string]: unknown;
  product_id: string;
  yield_milli: number;
  ingredient_id: string | null;
  qty_milli: number | null;
}

interface CostRow {
  [column: string]: unknown;
  id: string;
  name: string;
  cost_minor: number;
}

// Recipes of active products, oldest product first, each recipe's lines in position order.
const RECIPE_LINES = `SELECT r.product_id, r.yield_milli, l.ingredient_id, l.qty_milli
  FROM recipes r JOIN products p ON p.id = r.product_id AND p.archived = 0
  LEFT JOIN recipe_lines l ON l.product_id = r.product_id
  ORDER BY p.created_at, p.rowid, l.position`;

// Only products a recipe makes or uses take part in a roll-up; the rest of the catalogue stays unread.
const GRAPH_COSTS = `SELECT id, name, cost_minor FROM products
  WHERE id IN (SELECT product_id FROM recipes UNION SELECT ingredient_id FROM recipe_lines)`;

const WRITE_COSTS = `UPDATE products SET cost_minor = c.value ->> 'cost_minor'
  FROM json_each(?) c WHERE products.id = c.value ->> 'id'`;

export async function loadRecipeGraph(db: DbHandle): Promise<RecipeGraph> {
  const recipes = new Map<string, GraphRecipe>();
  for (const row of await db.all<GraphLineRow>(RECIPE_LINES)) {
    let recipe = recipes.get(row.product_id);
    if (!recipe) {
      recipe = { yield_milli: row.yield_milli, lines: [] };
      recipes.set(row.product_id, recipe);
    }
    if (row.ingredient_id !== null && row.qty_milli !== null) {
      recipe.lines.push({ ingredient_id: row.ingredient_id, qty_milli: row.qty_milli });
    }
  }
  const costs = new Map<string, number>();
  const names = new Map<string, string>();
  if (recipes.size > 0) {
    for (const row of await db.all<CostRow>(GRAPH_COSTS)) {
      costs.set(row.id, row.cost_minor);
      names.set(row.id, row.name);
    }
  }
  return { costs, names, recipes };
}

/** Writes the cost of products in one statement, whatever their number. */
export async function writeProductCosts(
  db: DbHandle,
  costs: ReadonlyArray<{ id: string; cost_minor: number }>,
): Promise<void> {
  if (costs.length === 0) return;
  await db.run(WRITE_COSTS, [
    JSON.stringify(costs.map(({ id, cost_minor }) => ({ id, cost_minor }))),
  ]);
}

/** Brings every recipe product's stored cost in line with its ingredients; answers what moved. */
export async function recomputeRecipeCosts(db: DbHandle): Promise<CostChange[]> {
  const graph = await loadRecipeGraph(db);
  const changes: CostChange[] = [];
  for (const [id, cost] of recipeCosts(graph)) {
    const stored = graph.costs.get(id) ?? 0;
    if (cost !== stored)
      changes.push({
        id,
        name: graph.names.get(id) ?? id,
        old_cost_minor: stored,
        new_cost_minor: cost,
      });
  }
  await writeProductCosts(
    db,
    changes.map((change) => ({ id: change.id, cost_minor: change.new_cost_minor })),
  );
  return changes;
}

export async function auditCostChanges(
  db: DbHandle,
  changes: readonly CostChange[],
  reason: string,
  userId: string,
  now: string,
): Promise<void> {
  if (changes.length === 0) return;
  await writeAudit(
    db,
    "recipe_costs",
    "shop",
    "local",
    userId,
    now,
    costChangesAuditDetail(changes, reason),
  );
}

/** A change as the actions answer it, in pounds. */
export function costChangeForUi(change: CostChange): {
  id: string;
  name: string;
  old_cost: number;
  new_cost: number;
} {
  return {
    id: change.id,
    name: change.name,
    old_cost: fromMinor(change.old_cost_minor),
    new_cost: fromMinor(change.new_cost_minor),
  };
}

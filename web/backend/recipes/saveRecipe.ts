/** Saving a recipe: checked, free of cycles, costed, and every moved cost audited. */
import { writeAudit } from "../audit/auditLog";
import { DomainError } from "../../domain/errors";
import { readNumber } from "../../domain/numbers";
import { recipeCyclePath } from "../../domain/recipes/recipeGraph";
import type { DbHandle } from "../../storage/dbHandle.types";
import { fromMinor } from "../../domain/money";
import { productExtra } from "../products/productRecords";
import { readLiveProduct } from "../products/productStore";
import {
  auditCostChanges,
  costChangeForUi,
  loadRecipeGraph,
  recomputeRecipeCosts,
} from "./recipeGraphStore";
import {
  checkRecipeLines,
  checkRecipePayload,
  lineIngredientIds,
  type RecipePayload,
} from "./recipeInput";
import { getRecipe, removeRecipe, writeRecipe, type StoredRecipe } from "./recipeStore";

async function activeProductIds(db: DbHandle, ids: readonly string[]): Promise<Set<string>> {
  const rows = await db.all<{ id: string }>(
    "SELECT id FROM products WHERE archived = 0 AND id IN (SELECT value FROM json_each(?))",
    [JSON.stringify(ids)],
  );
  return new Set(rows.map((row) => row.id));
}

function cycleError(path: readonly string[], names: ReadonlyMap<string, string>): DomainError {
  const nameOf = (id: string) => names.get(id) ?? id;
  if (path.length === 2)
    return new DomainError("RECIPE_CYCLE", `«${nameOf(path[0])}» لا يدخل في وصفة نفسه`);
  return new DomainError(
    "RECIPE_CYCLE",
    `لا يمكن: الوصفة تدور على نفسها (${path.map(nameOf).join(" ← ")}). الصنف لا يدخل في وصفة نفسه.`,
  );
}

const recipeForAudit = (
  recipe: Pick<StoredRecipe, "yield_milli" | "target_markup_pct" | "lines">,
) => ({
  yield_milli: recipe.yield_milli,
  target_markup_pct: recipe.target_markup_pct,
  lines: recipe.lines,
});

export async function saveRecipe(
  db: DbHandle,
  payload: RecipePayload,
  userId: string,
  now: string,
) {
  const input = checkRecipePayload(payload);
  return db.transaction(async () => {
    const product = await readLiveProduct(db, input.product_id);
    const lines = checkRecipeLines(
      input.lines,
      await activeProductIds(db, lineIngredientIds(input.lines)),
    );
    const recipe = {
      yield_milli: input.yield_milli,
      target_markup_pct: input.target_markup_pct,
      lines,
    };

    const graph = await loadRecipeGraph(db);
    graph.recipes.set(product.id, recipe);
    graph.names.set(product.id, product.name);
    const path = recipeCyclePath(graph.recipes, product.id);
    if (path) throw cycleError(path, graph.names);

    const before = await getRecipe(db, product.id);
    await writeRecipe(db, product.id, recipe, userId, now);

    let priceMinor = product.price_minor;
    if (input.price_minor !== null && input.price_minor !== product.price_minor) {
      if (readNumber(productExtra(product).dollar_price) > 0) {
        throw new DomainError(
          "DOLLAR_PRICED",
          "سعر هذا الصنف بالدولار ويُحسب من سعر الصرف. غيّره من صفحة الأصناف.",
        );
      }
      priceMinor = input.price_minor;
      await db.run("UPDATE products SET price_minor = ? WHERE id = ?", [priceMinor, product.id]);
    }

    const changes = await recomputeRecipeCosts(db);
    const own = changes.find((change) => change.id === product.id);
    const others = changes.filter((change) => change !== own);
    const costMinor = own ? own.new_cost_minor : product.cost_minor;

    await writeAudit(db, "recipe_save", "product", product.id, userId, now, {
      amount_minor: costMinor,
      old_cost_minor: product.cost_minor,
      old_price_minor: product.price_minor,
      price_minor: priceMinor,
      before: before ? recipeForAudit(before) : null,
      after: recipeForAudit(recipe),
    });
    await auditCostChanges(db, others, `بعد تعديل وصفة ${product.name}`, userId, now);
    return {
      cost: fromMinor(costMinor),
      sell: fromMinor(priceMinor),
      changes: others.map(costChangeForUi),
    };
  });
}

/** The product keeps its last cost, which no longer follows the ingredients. */
export async function deleteRecipe(
  db: DbHandle,
  productId: string,
  userId: string,
  now: string,
): Promise<null> {
  return db.transaction(async () => {
    const recipe = await getRecipe(db, productId);
    if (!recipe) throw new DomainError("NOT_FOUND", "لا وصفة لهذا الصنف");
    await removeRecipe(db, productId);
    const [product] = await db.all<{ cost_minor: number }>(
      "SELECT cost_minor FROM products WHERE id = ?",
      [productId],
    );
    await writeAudit(db, "recipe_delete", "product", productId, userId, now, {
      amount_minor: product?.cost_minor ?? 0,
      before: recipeForAudit(recipe),
    });
    return null;
  });
}

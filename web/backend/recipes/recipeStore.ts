/** Recipe rows and their lines. Callers hold the transaction. */
import type { RecipeLine } from "../../domain/recipes/recipeGraph";
import type { DbHandle } from "../../storage/dbHandle.types";

export interface StoredRecipe {
  product_id: string;
  yield_milli: number;
  target_markup_pct: number | null;
  updated_by: string;
  updated_at: string;
  lines: RecipeLine[];
}

interface RecipeRow {
  [column: string]: unknown;
  product_id: string;
  yield_milli: number;
  target_markup_pct: number | null;
  updated_by: string;
  updated_at: string;
}

interface LineRow {
  [column: string]: unknown;
  product_id: string;
  ingredient_id: string;
  qty_milli: number;
}

async function withLines(
  db: DbHandle,
  recipes: RecipeRow[],
  linesSql: string,
  params: string[],
): Promise<StoredRecipe[]> {
  if (recipes.length === 0) return [];
  const byProduct = new Map<string, RecipeLine[]>(recipes.map((recipe) => [recipe.product_id, []]));
  for (const line of await db.all<LineRow>(linesSql, params)) {
    byProduct
      .get(line.product_id)
      ?.push({ ingredient_id: line.ingredient_id, qty_milli: line.qty_milli });
  }
  return recipes.map((recipe) => ({ ...recipe, lines: byProduct.get(recipe.product_id) ?? [] }));
}

export async function getRecipe(db: DbHandle, productId: string): Promise<StoredRecipe | null> {
  const recipes = await db.all<RecipeRow>(
    "SELECT product_id, yield_milli, target_markup_pct, updated_by, updated_at FROM recipes WHERE product_id = ?",
    [productId],
  );
  const [recipe] = await withLines(
    db,
    recipes,
    "SELECT product_id, ingredient_id, qty_milli FROM recipe_lines WHERE product_id = ? ORDER BY position",
    [productId],
  );
  return recipe ?? null;
}

/** Recipes of active products, by product name. */
export async function activeRecipes(db: DbHandle): Promise<StoredRecipe[]> {
  const recipes = await db.all<RecipeRow>(
    `SELECT r.product_id, r.yield_milli, r.target_markup_pct, r.updated_by, r.updated_at
       FROM recipes r JOIN products p ON p.id = r.product_id WHERE p.archived = 0 ORDER BY p.name, p.rowid`,
  );
  return withLines(
    db,
    recipes,
    `SELECT l.product_id, l.ingredient_id, l.qty_milli FROM recipe_lines l
       JOIN products p ON p.id = l.product_id WHERE p.archived = 0 ORDER BY l.product_id, l.position`,
    [],
  );
}

export interface RecipeToWrite {
  yield_milli: number;
  target_markup_pct: number | null;
  lines: readonly RecipeLine[];
}

/** The recipe row saved and its lines written again at positions 0, 1, 2 … */
export async function writeRecipe(
  db: DbHandle,
  productId: string,
  recipe: RecipeToWrite,
  userId: string,
  now: string,
): Promise<void> {
  await db.run(
    `INSERT INTO recipes (product_id, yield_milli, target_markup_pct, updated_by, updated_at) VALUES (?, ?, ?, ?, ?)
       ON CONFLICT(product_id) DO UPDATE SET yield_milli = excluded.yield_milli,
         target_markup_pct = excluded.target_markup_pct, updated_by = excluded.updated_by, updated_at = excluded.updated_at`,
    [productId, recipe.yield_milli, recipe.target_markup_pct, userId, now],
  );
  await db.run("DELETE FROM recipe_lines WHERE product_id = ?", [productId]);
  await db.run(
    `INSERT INTO recipe_lines (product_id, position, ingredient_id, qty_milli)
       SELECT ?1, l.key, l.value ->> 'ingredient_id', l.value ->> 'qty_milli' FROM json_each(?2) l ORDER BY l.key`,
    [
      productId,
      JSON.stringify(
        recipe.lines.map(({ ingredient_id, qty_milli }) => ({ ingredient_id, qty_milli })),
      ),
    ],
  );
}

export async function removeRecipe(db: DbHandle, productId: string): Promise<void> {
  await db.run("DELETE FROM recipe_lines WHERE product_id = ?", [productId]);
  await db.run("DELETE FROM recipes WHERE product_id = ?", [productId]);
}

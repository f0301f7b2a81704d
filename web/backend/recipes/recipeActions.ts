import { updateIngredientPrice, type IngredientPricePayload } from "./ingredientPrice";
import type { RecipePayload } from "./recipeInput";
import { activeRecipes } from "./recipeStore";
import { deleteRecipe, saveRecipe } from "./saveRecipe";
import { defineActions } from "../actions/actionContext";
import { fromMilli } from "../../domain/money";

export const recipeActions = defineActions({
  async getRecipes(_payload: Record<string, never>, { db }) {
    return (await activeRecipes(db)).map((recipe) => ({
      product_id: recipe.product_id,
      yield: fromMilli(recipe.yield_milli),
      target_markup_pct: recipe.target_markup_pct,
      updated_at: recipe.updated_at,
      lines: recipe.lines.map((line) => ({
        ingredient_id: line.ingredient_id,
        qty: fromMilli(line.qty_milli),
      })),
    }));
  },

  async saveRecipe(payload: RecipePayload, { db, now, ctx }) {
    return saveRecipe(db, payload, ctx.user_id, now);
  },

  async deleteRecipe(payload: { product_id?: unknown }, { db, now, ctx }) {
    return deleteRecipe(
      db,
      payload.product_id == null ? "" : String(payload.product_id),
      ctx.user_id,
      now,
    );
  },

  async updateIngredientPrice(payload: IngredientPricePayload, { db, now, ctx }) {
    return updateIngredientPrice(db, payload, ctx.user_id, now);
  },
});

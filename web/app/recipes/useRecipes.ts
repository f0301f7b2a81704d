import { useCallback, useEffect, useState } from "react";
import type { ActionAnswer } from "../../backend/actions/actionTable";
import { type DbCall, failureText } from "../products/productsPageProps";

export type RecipeEntry = ActionAnswer<"getRecipes">[number];

/** The recipes, read once and again after every change. */
export function useRecipes(dbCall: DbCall) {
  const [recipes, setRecipes] = useState<RecipeEntry[] | null>(null);
  const [error, setError] = useState("");

  const reload = useCallback(async () => {
    try {
      setRecipes(await dbCall("getRecipes", {}));
      setError("");
    } catch (failure) {
      setError(failureText(failure, "تعذّر تحميل الوصفات"));
    }
  }, [dbCall]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { recipes, error, reload };
}

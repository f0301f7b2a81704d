import { useMemo, useState } from "react";
import { NotLoaded } from "../ui/NotLoaded";
import type { ProductRecord } from "../../backend/products/productRecords";
import { byArabicName, dishState, orderDishes } from "../../domain/recipes/dishStates";
import { rowsMatching } from "../../domain/textSearch";
import type { DbCall } from "../products/productsPageProps";
import { PageHead } from "../ui/PageHead";
import { AddRawMaterialForm } from "./AddRawMaterialForm";
import { DishList } from "./DishList";
import { RawMaterialRow } from "./RawMaterialRow";
import { RecipeEditor } from "./RecipeEditor";
import { useRecipes } from "./useRecipes";

export interface RecipesScreenProps {
  products: ProductRecord[];
  /** The shop's rounding step for prices, in pounds. */
  roundingStep: number;
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
  openPage: (id: string) => void;
  dbCall: DbCall;
}

type Tab = "dishes" | "raw";

const recipeSearchText = (product: ProductRecord) =>
  [product.name, product.code, product.category ?? ""].join("\n");

/** Raw-material prices, what goes into each dish, and what each dish costs and earns. */
export function RecipesScreen(props: RecipesScreenProps) {
  const { products, roundingStep, notify, dbCall } = props;
  const { recipes, error, reload } = useRecipes(dbCall);
  const [tab, setTab] = useState<Tab>("dishes");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<ProductRecord | null>(null);

  const changed = async () => {
    await Promise.all([reload(), props.refreshAll()]);
  };

  const byRecipe = useMemo(() => new Map((recipes ?? []).map((r) => [r.product_id, r])), [recipes]);
  const byId = useMemo(() => new Map(products.map((p) => [p.id, p])), [products]);
  const dishes = products.filter((p) => p.raw_material !== true);
  const materials = products.filter((p) => p.raw_material === true);

  if (editing) {
    const current = byId.get(editing.id) ?? editing;
    return (
      <div className="recipes-page">
        <RecipeEditor
          key={current.id}
          product={current}
          recipe={byRecipe.get(current.id)}
          recipes={recipes ?? []}
          products={products}
          roundingStep={roundingStep}
          dbCall={dbCall}
          notify={notify}
          onClose={() => setEditing(null)}
          onChanged={changed}
        />
      </div>
    );
  }

  const shownDishes = rowsMatching(dishes, search, recipeSearchText);
  const states = orderDishes(
    shownDishes.flatMap((p) => {
      const recipe = byRecipe.get(p.id);
      return recipe ? [dishState(p, recipe, byId)] : [];
    }),
  );
  const withoutRecipe = byArabicName(shownDishes.filter((p) => !byRecipe.has(p.id)));
  const shownMaterials = byArabicName(rowsMatching(materials, search, recipeSearchText));
  const usage = (id: string) =>
    (recipes ?? []).filter((r) => r.lines.some((line) => line.ingredient_id === id)).length;

  return (
    <div className="recipes-page">
      <PageHead
        eyebrow="Costing"
        title="الوصفات والكلفة"
        description="كلفة كل طبق من مكوّناته. تتحدث وحدها عند تغيّر سعر أي مادة أو سعر الدولار."
      />
      <div className="ptab2" role="tablist">
        {(
          [
            ["dishes", "الأطباق"],
            ["raw", "المواد الأولية"],
          ] as const
        ).map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={tab === id ? "chip on" : "chip"}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="product-search">
        <input
          type="search"
          value={search}
          placeholder={tab === "dishes" ? "ابحث عن طبق..." : "ابحث عن مادة..."}
          onChange={(event) => setSearch(event.target.value)}
        />
      </div>

      {error || recipes === null ? (
        <NotLoaded failure={error || null} onRetry={() => void reload()} />
      ) : tab === "dishes" ? (
        <DishList
          states={states}
          withoutRecipe={withoutRecipe}
          noDishes={dishes.length === 0}
          onOpen={setEditing}
          onMenuPage={() => props.openPage("products")}
        />
      ) : (
        <>
          <AddRawMaterialForm dbCall={dbCall} notify={notify} onAdded={changed} />
          {shownMaterials.length === 0 ? (
            <div className="empty-state compact">
              {search.trim()
                ? "لا مواد مطابقة"
                : "لا مواد أولية بعد. أضف الدجاج والخبز والزيت… بسعر شرائها."}
            </div>
          ) : (
            <ul className="raw-list panel">
              {shownMaterials.map((material) => (
                <RawMaterialRow
                  key={material.id}
                  material={material}
                  usedIn={usage(material.id)}
                  dbCall={dbCall}
                  notify={notify}
                  onOpenRecipe={setEditing}
                  onChanged={changed}
                />
              ))}
            </ul>
          )}
        </>
      )}
      <p className="derived-note">
        الوصفة تحسب الكلفة والربح فقط. بيع الطبق لا يُنقص المواد الأولية من المخزون.
      </p>
    </div>
  );
}

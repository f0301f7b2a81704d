import { ArrowRight, Plus, Save, Trash2, X } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import type { ProductRecord } from "../../backend/products/productRecords";
import { roundHalfUp } from "../../domain/numbers";
import { byArabicName, dependentsOf } from "../../domain/recipes/dishStates";
import { enteredQtyMilli, perUnitLabel, recipeQtyUnit } from "../../domain/recipes/recipeEntry";
import { formatMoney } from "../format/format";
import { type DbCall, failureText } from "../products/productsPageProps";
import { confirmAction } from "../ui/dialogs/dialogQueue";
import { NumberInput } from "../ui/NumberInput";
import { QTY_BOUNDS } from "../ui/typedNumber";
import { MAX_QTY, maxQtyAt } from "../../domain/numberBounds";
import { useEscapeLayer } from "../ui/useEscapeLayer";
import {
  checkDraft,
  draftFigures,
  type DraftLine,
  lineCostMinor,
  type IngredientInfo,
  type RecipeDraft,
} from "./recipeDraft";
import { RecipePricing } from "./RecipePricing";
import { oneUnitName, withCostChanges } from "./recipeTexts";
import type { RecipeEntry } from "./useRecipes";

interface RecipeEditorProps {
  product: ProductRecord;
  recipe: RecipeEntry | undefined;
  recipes: readonly RecipeEntry[];
  products: readonly ProductRecord[];
  /** Pounds; 0 without a rounding step. */
  roundingStep: number;
  dbCall: DbCall;
  notify: (text: string, type?: "ok" | "err") => void;
  onClose: () => void;
  onChanged: () => Promise<void>;
}

let lineKeys = 0;

function draftFrom(
  product: ProductRecord,
  recipe: RecipeEntry | undefined,
  byId: Map<string, ProductRecord>,
): RecipeDraft {
  return {
    yield: recipe?.yield ?? 1,
    sell: product.sell,
    markup: recipe?.target_markup_pct == null ? "" : String(recipe.target_markup_pct),
    lines: (recipe?.lines ?? []).map((line) => ({
      key: ++lineKeys,
      ingredient_id: line.ingredient_id,
      entered: line.qty * recipeQtyUnit(byId.get(line.ingredient_id)?.unit).perUnit,
    })),
  };
}

/** What goes into one product, its cost per unit and, for a dish, its price and profit. */
export function RecipeEditor(props: RecipeEditorProps) {
  const { product, recipe, recipes, products, roundingStep, dbCall, notify } = props;
  const byId = useMemo(() => new Map(products.map((p) => [p.id, p])), [products]);
  const [draft, setDraft] = useState<RecipeDraft>(() => draftFrom(product, recipe, byId));
  const [changed, setChanged] = useState(false);
  const [saving, setSaving] = useState(false);
  const rawMaterial = product.raw_material === true;
  const element = useRef<HTMLDivElement>(null);

  const ingredients: ReadonlyMap<string, IngredientInfo> = byId;
  const offered = useMemo(() => {
    const barred = dependentsOf(product.id, recipes);
    const open = products.filter((p) => !barred.has(p.id));
    return {
      raw: byArabicName(open.filter((p) => p.raw_material === true)),
      shop: byArabicName(open.filter((p) => p.raw_material !== true)),
    };
  }, [product.id, products, recipes]);
  const figures = draftFigures(draft, ingredients, roundingStep);

  const edit = (change: Partial<RecipeDraft>) => {
    setDraft((current) => ({ ...current, ...change }));
    setChanged(true);
  };
  const editLine = (key: number, change: Partial<DraftLine>) =>
    edit({ lines: draft.lines.map((line) => (line.key === key ? { ...line, ...change } : line)) });

  const leave = async () => {
    if (
      changed &&
      !(await confirmAction("الخروج دون حفظ الوصفة؟\nتضيع التعديلات التي لم تُحفظ.", {
        confirm: "خروج دون حفظ",
        danger: true,
      }))
    )
      return;
    props.onClose();
  };
  useEscapeLayer(element, () => void leave());

  const save = async () => {
    const checked = checkDraft(draft, ingredients, rawMaterial);
    if ("problem" in checked) {
      notify(checked.problem, "err");
      return;
    }
    const dollarPriced = Number(product.dollar_price) > 0;
    const newPrice = !rawMaterial && !dollarPriced && draft.sell !== product.sell;
    setSaving(true);
    try {
      const answer = await dbCall("saveRecipe", {
        product_id: product.id,
        ...checked.payload,
        target_markup_pct: rawMaterial ? null : checked.payload.target_markup_pct,
        ...(newPrice ? { sell: draft.sell } : {}),
      });
      const unit = rawMaterial ? ` ${perUnitLabel(product.unit)}` : "";
      notify(
        withCostChanges(
          `حُفظت الوصفة: كلفة ${product.name} ${formatMoney(answer.cost)}${unit}.`,
          answer.changes,
        ),
      );
    } catch (error) {
      notify(failureText(error, "تعذّر حفظ الوصفة"), "err");
      setSaving(false);
      return;
    }
    setSaving(false);
    props.onClose();
    await props.onChanged();
  };

  const remove = async () => {
    const sure = await confirmAction(
      `إزالة وصفة ${product.name}؟\nتبقى كلفته ${formatMoney(product.buy)} كما هي، ولا تتغير بعد ذلك مع أسعار المواد.`,
      { confirm: "إزالة الوصفة", danger: true },
    );
    if (!sure) return;
    try {
      await dbCall("deleteRecipe", { product_id: product.id });
      notify(`أُزيلت وصفة ${product.name}`);
    } catch (error) {
      notify(failureText(error, "تعذّرت الإزالة"), "err");
      return;
    }
    props.onClose();
    await props.onChanged();
  };

  const perYield = ["كيلو", "لتر"].includes(product.unit) || rawMaterial;
  return (
    <div className="recipe-editor" ref={element}>
      <div className="page-head">
        <div>
          <button type="button" className="ghost-button" onClick={() => void leave()}>
            <ArrowRight size={16} aria-hidden="true" /> رجوع
          </button>
          <h2>وصفة {product.name}</h2>
          <p>
            {rawMaterial
              ? "مادة تُصنع في المطبخ: كلفتها من مكوّناتها، وتدخل في وصفات الأطباق."
              : "اكتب ما يدخل في الطبق، وكم منه."}
          </p>
        </div>
      </div>

      <section className="panel form-grid">
        <label className="recipe-yield">
          الوصفة تكفي لـ
          <NumberInput
            value={draft.yield}
            {...QTY_BOUNDS}
            onValue={(value) => edit({ yield: value })}
          />
          <span>{product.unit}</span>
        </label>
        <p className="derived-note">
          {perYield
            ? "للقدر أو الصينية: اكتب كم يُخرج، مثلًا 5 كيلو، فتُقسم الكلفة عليه."
            : "لطبق واحد اترك 1. لصينية تُقطَّع: اكتب عدد القطع."}
        </p>

        {offered.raw.length === 0 && (
          <p className="derived-note warn">
            لا مواد أولية بعد. أضفها من تبويب «المواد الأولية» بسعر شرائها، ثم ارجع لهذه الوصفة.
          </p>
        )}
        {draft.lines.length === 0 ? (
          <p className="empty-state compact">لا مكوّنات بعد. أضف أول مكوّن.</p>
        ) : (
          <ul className="recipe-lines">
            {draft.lines.map((line) => {
              const ingredient = byId.get(line.ingredient_id);
              const entry = recipeQtyUnit(ingredient?.unit);
              const lineCost = ingredient
                ? lineCostMinor(
                    enteredQtyMilli(line.entered, entry),
                    roundHalfUp(ingredient.buy * 100),
                  ) / 100
                : 0;
              const most = maxQtyAt(ingredient?.buy ?? 0);
              return (
                <li key={line.key} className="recipe-line">
                  <label>
                    المكوّن
                    <select
                      value={line.ingredient_id}
                      onChange={(event) =>
                        editLine(line.key, { ingredient_id: event.target.value })
                      }
                    >
                      <option value="">اختر المكوّن…</option>
                      <optgroup label="المواد الأولية">
                        {offered.raw.map((p) => (
                          <option key={p.id} value={p.id}>
                            {p.name}
                          </option>
                        ))}
                      </optgroup>
                      <optgroup label="أصناف المحل">
                        {offered.shop.map((p) => (
                          <option key={p.id} value={p.id}>
                            {p.name}
                          </option>
                        ))}
                      </optgroup>
                    </select>
                  </label>
                  <label>
                    الكمية ({entry.label})
                    <NumberInput
                      value={line.entered}
                      min={0}
                      max={most * entry.perUnit}
                      maxNote={most < MAX_QTY ? " بهذا السعر" : undefined}
                      onValue={(value) => editLine(line.key, { entered: value })}
                    />
                  </label>
                  <span className="line-cost">
                    {ingredient && ingredient.buy > 0
                      ? `${formatMoney(lineCost)} · ${formatMoney(ingredient.buy)} ${perUnitLabel(ingredient.unit)}`
                      : "بلا سعر"}
                  </span>
                  <button
                    type="button"
                    className="icon-button"
                    aria-label="حذف المكوّن"
                    onClick={() => edit({ lines: draft.lines.filter((l) => l.key !== line.key) })}
                  >
                    <X size={16} aria-hidden="true" />
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        <button
          type="button"
          className="ghost-button"
          onClick={() =>
            edit({ lines: [...draft.lines, { key: ++lineKeys, ingredient_id: "", entered: 0 }] })
          }
        >
          <Plus size={16} aria-hidden="true" /> مكوّن
        </button>

        <div className="recipe-summary">
          <strong>
            كلفة {oneUnitName(product.unit)} {formatMoney(figures.costMinor / 100)}
          </strong>
          {draft.yield !== 1 && figures.totalMinor > 0 && (
            <small>
              الوصفة كاملة {formatMoney(figures.totalMinor / 100)} ÷ {draft.yield} {product.unit}
            </small>
          )}
          {figures.unpriced.length > 0 && (
            <small className="warn">
              {" "}
              بلا سعر: {figures.unpriced.join("، ")}. الكلفة الحقيقية أعلى من هذا الرقم.
            </small>
          )}
        </div>
      </section>

      {!rawMaterial && (
        <RecipePricing
          product={product}
          figures={figures}
          sell={draft.sell}
          markup={draft.markup}
          roundingStep={roundingStep}
          onSell={(sell) => edit({ sell })}
          onMarkup={(markup) => edit({ markup })}
        />
      )}

      <div className="recipe-actions">
        <button
          type="button"
          className="primary-button"
          disabled={saving}
          onClick={() => void save()}
        >
          <Save size={16} aria-hidden="true" /> حفظ الوصفة
        </button>
        {recipe && (
          <button type="button" className="danger-button" onClick={() => void remove()}>
            <Trash2 size={16} aria-hidden="true" /> إزالة الوصفة
          </button>
        )}
      </div>
    </div>
  );
}

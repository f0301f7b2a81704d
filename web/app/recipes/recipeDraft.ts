// The recipe editor's fields, the figures shown while typing, and what is checked before a save.
import { amountMinor } from "../../domain/money";
import { DomainError } from "../../domain/errors";
import { readTypedNumber, roundHalfUp } from "../../domain/numbers";
import { enteredQtyMilli, recipeQtyUnit } from "../../domain/recipes/recipeEntry";
import {
  costPerUnit,
  MAX_MARKUP_PCT,
  markupPct,
  suggestedPrice,
} from "../../domain/recipes/recipeCosting";

export interface DraftLine {
  key: number;
  ingredient_id: string;
  /** In the ingredient's entry unit (grams for a kilo). */
  entered: number;
}

export interface RecipeDraft {
  yield: number;
  lines: DraftLine[];
  /** Sale price in pounds. */
  sell: number;
  /** As typed; empty for no target. */
  markup: string;
}

export interface IngredientInfo {
  id: string;
  name: string;
  unit: string;
  /** Cost in pounds. */
  buy: number;
}

export interface DraftFigures {
  /** Hundredths per unit of the product. */
  costMinor: number;
  totalMinor: number;
  priceMinor: number;
  profitMinor: number;
  markup: number | null;
  suggestedMinor: number;
  unpriced: string[];
}

const toMinor = (pounds: number) => roundHalfUp(pounds * 100);

// A figure the recipe's numbers are too large to give exactly is not shown (the save says why).
function orZero(compute: () => number): number {
  try {
    return compute();
  } catch (error) {
    if (error instanceof DomainError) return 0;
    throw error;
  }
}

/** A line's cost in hundredths; 0 when it is too large to be counted exactly. */
export function lineCostMinor(qtyMilli: number, unitCostMinor: number): number {
  return orZero(() => amountMinor(qtyMilli, unitCostMinor));
}

/** The wanted markup as typed; null for none and for a text the field refuses. */
function targetOf(markup: string): number | null {
  if (markup.trim() === "") return null;
  const value = readTypedNumber(markup);
  return value !== null && value >= 0 && value <= MAX_MARKUP_PCT ? value : null;
}

export function draftFigures(
  draft: RecipeDraft,
  ingredients: ReadonlyMap<string, IngredientInfo>,
  roundingStep: number,
): DraftFigures {
  const counted = draft.lines.flatMap((line) => {
    const ingredient = ingredients.get(line.ingredient_id);
    if (!ingredient || !(line.entered > 0)) return [];
    const qty_milli = enteredQtyMilli(line.entered, recipeQtyUnit(ingredient.unit));
    return [{ ingredient, qty_milli, unit_cost_minor: toMinor(ingredient.buy) }];
  });
  let costMinor = 0;
  try {
    costMinor = costPerUnit(counted, roundHalfUp(draft.yield * 1000));
  } catch {
    costMinor = 0; // no yield yet: the save check says so
  }
  const totalMinor = counted.reduce(
    (sum, line) => sum + lineCostMinor(line.qty_milli, line.unit_cost_minor),
    0,
  );
  const priceMinor = toMinor(draft.sell);
  return {
    costMinor,
    totalMinor,
    priceMinor,
    profitMinor: priceMinor - costMinor,
    markup: markupPct(costMinor, priceMinor),
    suggestedMinor: orZero(() =>
      suggestedPrice(costMinor, targetOf(draft.markup), toMinor(roundingStep)),
    ),
    unpriced: counted.filter((line) => !(line.unit_cost_minor > 0)).map((l) => l.ingredient.name),
  };
}

export interface SavePayload {
  yield: number;
  target_markup_pct: number | null;
  lines: Array<{ ingredient_id: string; qty: number }>;
}

/** The first problem in the order the editor reports them, or the payload to send. */
export function checkDraft(
  draft: RecipeDraft,
  ingredients: ReadonlyMap<string, IngredientInfo>,
  rawMaterial: boolean,
): { problem: string } | { payload: SavePayload } {
  for (const line of draft.lines) {
    const ingredient = ingredients.get(line.ingredient_id);
    if (ingredient && !(line.entered > 0)) return { problem: `اكتب كمية ${ingredient.name}` };
    if (!ingredient) return { problem: "اختر المكوّن في كل سطر، أو احذف السطر الفارغ" };
  }
  if (draft.lines.length === 0) return { problem: "أضف مكوّنًا واحدًا على الأقل" };
  if (!(draft.yield > 0)) return { problem: "اكتب كم تكفي الوصفة" };
  const lines: SavePayload["lines"] = [];
  for (const line of draft.lines) {
    const ingredient = ingredients.get(line.ingredient_id)!;
    const entry = recipeQtyUnit(ingredient.unit);
    const qty_milli = enteredQtyMilli(line.entered, entry);
    if (qty_milli === 0) {
      const least = entry.perUnit === 1000 ? `1 ${entry.label}` : "0.001";
      return { problem: `كمية ${ingredient.name} صغيرة جدًا. أقل كمية ${least}.` };
    }
    lines.push({ ingredient_id: ingredient.id, qty: qty_milli / 1000 });
  }
  let target: number | null = null;
  if (!rawMaterial && draft.markup.trim() !== "") {
    const value = targetOf(draft.markup);
    if (value === null) return { problem: "نسبة الربح المطلوبة غير صحيحة" };
    target = roundHalfUp(value);
  }
  return { payload: { yield: draft.yield, target_markup_pct: target, lines } };
}

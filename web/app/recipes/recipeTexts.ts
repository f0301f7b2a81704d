// Words of the recipes page that depend on counts and figures.
import type { DishState } from "../../domain/recipes/dishStates";
import { countedText, DISHES, ITEMS_AFTER } from "../../domain/countedNoun";
import { formatMoney } from "../format/format";

export interface CostChangeAnswer {
  name: string;
  old_cost: number;
  new_cost: number;
}

const SHOWN_CHANGES = 3;

/** The other costs a change moved; empty when none did. */
export function costChangesText(changes: readonly CostChangeAnswer[]): string {
  if (changes.length === 0) return "";
  const shown = changes
    .slice(0, SHOWN_CHANGES)
    .map((c) => `${c.name} ${formatMoney(c.old_cost)} ← ${formatMoney(c.new_cost)}`)
    .join("، ");
  const more = changes.length > SHOWN_CHANGES ? "…" : "";
  return `تغيّرت كلفة ${countedText(changes.length, ITEMS_AFTER)}: ${shown}${more}`;
}

export function withCostChanges(text: string, changes: readonly CostChangeAnswer[]): string {
  const moved = costChangesText(changes);
  return moved ? `${text} ${moved}` : text;
}

/** What each sale price is made of; a loss is named as one, never written as a profit of 0. */
export function pricePartsText(price: number, cost: number, profit: number): string {
  const rest = profit < 0 ? `وخسارة ${formatMoney(-profit)}` : `و${formatMoney(profit)} ربح`;
  return `من كل ${formatMoney(price)}: ${formatMoney(cost)} كلفة، ${rest}.`;
}

/** The alert over the dishes when some lose money or earn less than their target. */
export function dishesAlertText(count: number): string {
  const [profit, loses, find] =
    count === 1
      ? ["ربحه", "يخسر", "تجده"]
      : count === 2
        ? ["ربحهما", "يخسران", "تجدهما"]
        : ["ربحها", "تخسر", "تجدها"];
  return `${countedText(count, DISHES)} ${profit} أقل مما حددته أو ${loses}. ${find} أول القائمة.`;
}

export function dishChip(state: DishState): { text: string; tone: "danger" | "warn" | "ok" } {
  if (state.loss) return { text: "خسارة", tone: "danger" };
  if (state.belowTarget) return { text: `أقل من ${state.target}%`, tone: "warn" };
  if (state.unpriced.length > 0) return { text: "مكوّن بلا سعر", tone: "warn" };
  return { text: "تمام", tone: "ok" };
}

/** "الكيلو", "اللتر" or "الـ<unit> الواحدة": what one unit of the product is called. */
export function oneUnitName(unit: string | null | undefined): string {
  if (unit === "كيلو") return "الكيلو";
  if (unit === "لتر") return "اللتر";
  return `الـ${unit || "قطعة"} الواحدة`;
}

/** What a dish's profit is counted in: "القطعة" or "الـ<unit>". */
export function profitUnitName(unit: string | null | undefined): string {
  return !unit || unit === "قطعة" ? "القطعة" : `الـ${unit}`;
}

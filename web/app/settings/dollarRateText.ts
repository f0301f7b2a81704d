// What the dollar-rate panel writes: the rounding example, the preview and the applied change.
import { countedText, ITEMS, ITEMS_AFTER } from "../../domain/countedNoun";
import { formatMoney, formatNumber } from "../format/format";

export interface RepricingRow {
  id: string;
  name: string;
  dollar_price: number;
  old_sell: number;
  new_sell: number;
  old_buy: number;
  new_buy: number;
  recipe_cost: boolean;
}

export const PREVIEW_ROWS = 8;

export function stepLabel(step: number): string {
  return step === 0 ? "بدون تقريب" : `لأقرب ${formatNumber(step)} ل.س`;
}

/** How a step rounds: 9.5 steps go up to 10, 9.4 steps down to 9. */
export function roundingExample(step: number): string {
  const n = (times: number) => formatNumber(times * step);
  return `مثال: لأقرب ${n(1)} ← ${n(9.5)} تصبح ${n(10)}، و${n(9.4)} تصبح ${n(9)}.`;
}

/** The preview's heading and its first lines; the rest counted. */
export function previewLines(rows: readonly RepricingRow[]): string[] {
  if (rows.length === 0) return ["لا يتغيّر أي سعر."];
  const someKeepSale = rows.some((row) => row.new_sell === row.old_sell);
  const what = someKeepSale ? "سعر أو كلفة" : "سعر";
  const lines = [`سيتغيّر ${what} ${countedText(rows.length, ITEMS_AFTER)}:`];
  for (const row of rows.slice(0, PREVIEW_ROWS)) {
    const saleMoves = row.new_sell !== row.old_sell || row.new_buy === row.old_buy;
    lines.push(
      saleMoves
        ? `${row.name} (${formatNumber(row.dollar_price)}$): ${formatMoney(row.old_sell)} ← ${formatMoney(row.new_sell)}`
        : `${row.name} (${row.recipe_cost ? "الكلفة من الوصفة" : "الكلفة"}): ${formatMoney(row.old_buy)} ← ${formatMoney(row.new_buy)}`,
    );
  }
  if (rows.length > PREVIEW_ROWS)
    lines.push(`و${countedText(rows.length - PREVIEW_ROWS, ITEMS)} غيرها`);
  return lines;
}

export function appliedText(repriced: number, recipeCosts: number): string {
  const head =
    repriced > 0
      ? `تحدّثت أسعار ${countedText(repriced, ITEMS_AFTER)} بسعر الصرف الجديد`
      : "حُفظ سعر الصرف";
  if (recipeCosts <= 0) return head;
  return `${head}، وتغيّرت كلفة ${countedText(recipeCosts, ITEMS_AFTER)} من وصفاتها`;
}

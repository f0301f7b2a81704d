// Which products the labels screen lists, what it prints, and its counted words.
import type { ProductRecord } from "../../backend/products/productRecords";
import type { ShelfLabel } from "../../domain/documents/shelfLabelLayout";
import { CODES, countedText, ITEMS, LABELS } from "../../domain/countedNoun";
import { isScannableCode } from "../../domain/productCodes";
import { rowsMatching, type SearchTexts } from "../../domain/textSearch";

export type LabelFilter = "need" | "all";

/**
 * Labels in one printing: ten A4 sheets, and on the receipt printer about 6 MB of 80 mm labels,
 * below the 8 MiB of one raw print job; every sheet is drawn in memory before the PDF is saved.
 */
export const MAX_LABELS = 240;

/** How many labels one product may take, given what the others already take. */
export const maxLabelsFor = (id: string, counts: Readonly<Record<string, number>>): number =>
  Math.max(
    0,
    MAX_LABELS -
      Object.entries(counts).reduce((sum, [other, n]) => (other === id ? sum : sum + n), 0),
  );

export const labelCandidates = (products: readonly ProductRecord[]) =>
  products.filter((product) => product.raw_material !== true);

export const needsCode = (product: ProductRecord) => !isScannableCode(product.code);

/** What the labels' search reads of a product: its name and its code. */
export const labelSearchText = (product: ProductRecord): string =>
  `${product.name}\n${product.code ?? ""}`;

/**
 * The products of the filter (all of them, or those that need a code) listed for labels, however
 * many: the list draws only those in view.
 */
export function listedForLabels(
  kept: readonly ProductRecord[],
  search: string,
  texts?: SearchTexts<ProductRecord>,
): ProductRecord[] {
  return rowsMatching(kept, search, labelSearchText, texts);
}

/** Each chosen product with a scannable code, as many times as asked, in the list's order. */
export function labelsToPrint(
  products: readonly ProductRecord[],
  counts: Readonly<Record<string, number>>,
): ShelfLabel[] {
  return products.flatMap((product) => {
    const count = counts[product.id] ?? 0;
    if (count <= 0 || needsCode(product)) return [];
    const label: ShelfLabel = {
      name: product.name,
      code: product.code.trim(),
      price: product.sell,
      unit: product.unit && product.unit !== "قطعة" ? product.unit : null,
    };
    return Array<ShelfLabel>(Math.min(count, MAX_LABELS)).fill(label);
  });
}

export const labelsWord = (n: number) => countedText(n, LABELS);

export const needingCodesText = (n: number) => `${countedText(n, ITEMS)} بلا رمز يُمسح.`;

/** The question before letters codes are replaced; null when none has one. */
export function replaceQuestion(products: readonly ProductRecord[]): string | null {
  const lettered = products.filter((product) => (product.code ?? "").trim() !== "");
  if (lettered.length === 0) return null;
  const which =
    lettered.length === 1
      ? `رمز «${lettered[0].code.trim()}»`
      : countedText(lettered.length, CODES);
  return `${which} فيها حروف، والقارئ لا يكتبها صحيحًا. تُبدَّل برموز من أرقام؟\nالرمز القديم يبقى في السجل.`;
}

export function codesGivenText(n: number): string {
  if (n === 0) return "لا صنف يحتاج رمزًا";
  return `أُعطي ${countedText(n, ITEMS)} ${n === 1 ? "رمزًا" : "رموزًا"}. اطبع ملصقاتها الآن.`;
}

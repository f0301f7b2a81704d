// The lines of the purchase and damage panels, and how a product found by search becomes one.
import type { ProductRecord } from "../../backend/products/productRecords";
import { amountMinor } from "../../domain/money";
import { roundHalfUp } from "../../domain/numbers";
import { foldForSearch, searchNeedle } from "../../domain/searchFold";
import { rowsMatching } from "../../domain/textSearch";
import type { SuppliedProduct } from "./useSuppliedProducts";

export interface PanelLine {
  product_id: string;
  name: string;
  unit: string;
  /** Units and pounds a unit. */
  qty: number;
  cost: number;
  expiry_date: string;
}

/**
 * round(qty × 1000) thousandths at round(cost × 100) hundredths, in pounds. A line too large to be
 * counted exactly (the store refuses it) is shown as its plain product rather than breaking the panel.
 */
export function purchaseLineValue(line: Pick<PanelLine, "qty" | "cost">): number {
  const qtyMilli = roundHalfUp(line.qty * 1000);
  const costMinor = roundHalfUp(line.cost * 100);
  if (!(Math.abs(qtyMilli * costMinor) <= Number.MAX_SAFE_INTEGER)) return line.qty * line.cost;
  return amountMinor(qtyMilli, costMinor) / 100;
}

export function linesTotal(lines: readonly PanelLine[]): number {
  return lines.reduce((sum, line) => sum + roundHalfUp(purchaseLineValue(line) * 100), 0) / 100;
}

/** One more of a product already listed; else a new line at the supplier's last cost. */
export function withProduct(
  lines: readonly PanelLine[],
  product: ProductRecord,
  supplied: readonly SuppliedProduct[],
): PanelLine[] {
  if (lines.some((line) => line.product_id === product.id)) {
    return lines.map((line) =>
      line.product_id === product.id ? { ...line, qty: line.qty + 1 } : line,
    );
  }
  const last = supplied.find((p) => p.product_id === product.id);
  return [
    ...lines,
    {
      product_id: product.id,
      name: product.name,
      unit: product.unit,
      qty: 1,
      cost: last ? last.last_cost : product.buy,
      expiry_date: "",
    },
  ];
}

export const MAX_OFFERED = 8;

const offeredText = (p: ProductRecord) => `${p.name}\n${p.code ?? ""}`;

/** Products whose name or code holds the text, both folded for search; none for an empty text. */
export function offeredProducts(
  products: readonly ProductRecord[],
  search: string,
): ProductRecord[] {
  if (!searchNeedle(search)) return [];
  return rowsMatching(products, search, offeredText, undefined, MAX_OFFERED);
}

/**
 * What Enter adds: the product with that code, else that name (both folded for search), else the
 * only one offered.
 */
export function productForEnter(
  products: readonly ProductRecord[],
  search: string,
): { product: ProductRecord } | { problem: string } {
  const wanted = searchNeedle(search);
  const byCode = products.find((p) => foldForSearch(p.code ?? "") === wanted);
  if (byCode) return { product: byCode };
  const byName = products.find((p) => foldForSearch(p.name) === wanted);
  if (byName) return { product: byName };
  const offered = offeredProducts(products, search);
  if (offered.length === 1) return { product: offered[0] };
  return { problem: offered.length > 1 ? "اختر الصنف من القائمة" : "لا صنف بهذا الاسم أو الرمز" };
}

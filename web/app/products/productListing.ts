/** What the products list shows: search, expiry and zero-stock hints. */
import type { ProductRecord } from "../../backend/products/productRecords";
import { countedText, ITEMS } from "../../domain/countedNoun";
import { expiryStatesOn } from "../../domain/expiry";
import { rowsMatching, type SearchTexts } from "../../domain/textSearch";
import { DEFAULT_CATEGORY } from "../shared/constants";

export const RAW_MATERIALS_CATEGORY = "مواد أولية";

/** What the list's search reads of a product: its name, code and category, joined. */
export const productSearchText = (p: ProductRecord): string =>
  [p.name, p.code, p.category ?? ""].join(" ");

/** The products whose name, code and category, joined, hold the query (any case). */
export function searchProducts(
  products: readonly ProductRecord[],
  query: string,
  texts?: SearchTexts<ProductRecord>,
): ProductRecord[] {
  return rowsMatching(products, query, productSearchText, texts);
}

export function categoryLabel(product: ProductRecord): string {
  if (product.category) return product.category;
  return product.raw_material ? RAW_MATERIALS_CATEGORY : DEFAULT_CATEGORY;
}

export function modifierCount(product: ProductRecord): number {
  return Array.isArray(product.modifiers) ? product.modifiers.length : 0;
}

/** Expired products and those expiring within 30 days, soonest first. */
export function expiringProducts(
  products: readonly ProductRecord[],
  today: string,
): ProductRecord[] {
  const stateOf = expiryStatesOn(today);
  return products
    .filter((p) => {
      const state = stateOf(p.expiry_date)?.state;
      return state === "expired" || state === "soon";
    })
    .sort((a, b) => String(a.expiry_date).localeCompare(String(b.expiry_date)));
}

export function expiryHintText(products: readonly ProductRecord[], today: string): string {
  const stateOf = expiryStatesOn(today);
  const states = products.map((p) => stateOf(p.expiry_date)?.state);
  const expired = states.filter((state) => state === "expired").length;
  const soon = states.filter((state) => state === "soon").length;
  const parts = [
    expired > 0 ? `${expired} انتهت صلاحيته` : "",
    expired > 0 && soon > 0 ? "، و" : "",
    soon > 0 ? `${soon} تنتهي صلاحيته خلال 30 يومًا` : "",
  ];
  return `${parts.join("")}.`;
}

/** Counted dishes (not raw materials) that would show as sold out. */
export function zeroStockItems(products: readonly ProductRecord[]): ProductRecord[] {
  return products.filter((p) => p.track_stock && !p.raw_material && p.qty <= 0);
}

export function zeroStockText(count: number): string {
  const [quantity, onIt] =
    count === 1 ? ["كميته", "عليه"] : count === 2 ? ["كميتهما", "عليهما"] : ["كميتها", "عليها"];
  return (
    `${countedText(count, ITEMS)} ${quantity} صفر، فيظهر ${onIt} «نفد» عند البيع. ` +
    "الطبق الذي يُحضَّر عند الطلب لا يحتاج مخزونًا."
  );
}

export function makeToOrderLabel(count: number): string {
  return count === 1 ? "اجعله يُحضَّر عند الطلب" : "اجعلها تُحضَّر عند الطلب";
}

const NAMED_ITEMS = 12;

/** The confirmation of the zero-stock fix: the first 12 names and how many more. */
export function makeToOrderQuestion(items: readonly ProductRecord[]): string {
  const names = items
    .slice(0, NAMED_ITEMS)
    .map((p) => p.name)
    .join("، ");
  const rest = items.length - NAMED_ITEMS;
  return `${makeToOrderLabel(items.length)}؟\n${names}${rest > 0 ? ` و${rest} غيرها` : ""}`;
}

export function madeToOrderText(count: number): string {
  return `يُحضَّر عند الطلب الآن: ${countedText(count, ITEMS)}`;
}

import { DEFAULT_CATEGORY } from "./constants";

/** The shop's own categories, then those products use, then the default; trimmed, each once. */
export function productCategories(
  shop: { product_categories?: unknown } | null | undefined,
  products: ReadonlyArray<{ category?: unknown }>,
): string[] {
  const listed = Array.isArray(shop?.product_categories) ? shop.product_categories : [];
  const all = [...listed, ...products.map((product) => product.category), DEFAULT_CATEGORY];
  const names = all
    .map((name) => (typeof name === "string" ? name.trim() : ""))
    .filter((name) => name !== "");
  return [...new Set(names)];
}

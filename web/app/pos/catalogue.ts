// Which products the catalogue shows: sellable ones, by category and search text.
import type { ProductRecord } from "../../backend/products/productRecords";

export const ALL_CATEGORIES = "الكل";

export function sellable(products: readonly ProductRecord[]): ProductRecord[] {
  return products.filter((product) => product.raw_material !== true);
}

/** The categories of the sellable products, in the order they first appear. */
export function catalogueCategories(products: readonly ProductRecord[]): string[] {
  const names = products
    .map((product) => (typeof product.category === "string" ? product.category.trim() : ""))
    .filter(Boolean);
  return [...new Set(names)];
}

export function filterCatalogue(
  products: readonly ProductRecord[],
  category: string,
  search: string,
): ProductRecord[] {
  const needle = search.trim().toLowerCase();
  return products.filter((product) => {
    if (category !== ALL_CATEGORIES && (product.category ?? "").trim() !== category) return false;
    return !needle || `${product.name} ${product.code ?? ""}`.toLowerCase().includes(needle);
  });
}

// Which products the catalogue shows: sellable ones, by category and search text. The sales
// screen works with places in the list, which hold for every list of one index (see
// productIndex): a sale's stock changes leave them as they were.
import type { ProductRecord } from "../../backend/products/productRecords";
import { productByScannedCode, scannedCode } from "../root/productIndex";

export const ALL_CATEGORIES = "الكل";

export function sellable(products: readonly ProductRecord[]): ProductRecord[] {
  return products.filter((product) => product.raw_material !== true);
}

/** The places of the sellable products in the list. */
export function sellablePlaces(products: readonly ProductRecord[]): number[] {
  const places: number[] = [];
  for (let place = 0; place < products.length; place++)
    if (products[place].raw_material !== true) places.push(place);
  return places;
}

/** The categories of the products at `places`, in the order they first appear. */
export function catalogueCategories(
  products: readonly ProductRecord[],
  places: readonly number[],
): string[] {
  const names = new Set<string>();
  for (const place of places) {
    const category = products[place].category;
    const name = typeof category === "string" ? category.trim() : "";
    if (name) names.add(name);
  }
  return [...names];
}

/** The places among `places` whose product is in the category and matches the search text. */
export function filterCatalogue(
  products: readonly ProductRecord[],
  places: readonly number[],
  category: string,
  search: string,
): readonly number[] {
  const needle = search.trim().toLowerCase();
  if (category === ALL_CATEGORIES && !needle) return places;
  return places.filter((place) => {
    const product = products[place];
    if (category !== ALL_CATEGORIES && (product.category ?? "").trim() !== category) return false;
    return !needle || `${product.name} ${product.code ?? ""}`.toLowerCase().includes(needle);
  });
}

/** The first sellable product whose code is exactly the scanned or typed code. */
export function productByCode(
  products: readonly ProductRecord[],
  text: string,
): ProductRecord | null {
  const code = scannedCode(text);
  if (code === "") return null;
  return productByScannedCode(products, code) ?? null;
}

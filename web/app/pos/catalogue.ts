// Which products the catalogue shows: sellable ones, by category and search text.
import type { ProductRecord } from "../../backend/products/productRecords";
import { latinDigits } from "../../domain/numbers";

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

/** A code as scanners send it: a scanner in an Arabic layout types Arabic-Indic digits. */
export function scannedCode(text: string): string {
  return latinDigits(text.trim());
}

/** The first sellable product whose code is exactly the scanned or typed code. */
export function productByCode(
  products: readonly ProductRecord[],
  text: string,
): ProductRecord | null {
  const code = scannedCode(text);
  if (code === "") return null;
  return (
    products.find(
      (product) => product.raw_material !== true && scannedCode(product.code ?? "") === code,
    ) ?? null
  );
}

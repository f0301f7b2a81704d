// Which products the catalogue shows: sellable ones, by category and search text. The sales
// screen works with places in the list, which hold for every list of one index (see
// productIndex): a sale's stock changes leave them as they were.
import type { ProductRecord } from "../../backend/products/productRecords";
import { foldForSearch, searchNeedle } from "../../domain/searchFold";
import { productByScannedCode, productIndex, scannedCode } from "../root/productIndex";
import { ITEMS_BETWEEN_CLOCK_CHECKS } from "../ui/idleStretches";
import type { ProductIndex } from "../root/productIndex";

export const ALL_CATEGORIES = "الكل";

export function sellable(products: readonly ProductRecord[]): ProductRecord[] {
  return products.filter((product) => product.raw_material !== true);
}

/** What a key of the search box looks through, worked out once per product index. */
interface CatalogueIndex {
  /** The places of the sellable products in the list. */
  readonly forSale: readonly number[];
  /** Their categories, in the order they first appear. */
  readonly categories: readonly string[];
  /** The sellable places of each category. */
  readonly inCategory: ReadonlyMap<string, readonly number[]>;
  /**
   * Each sellable place's searched text, "<name> <code>" folded: made a stretch at a time while
   * the screen is idle (`foldCatalogueTexts`), the rest at the first search that comes sooner.
   */
  readonly texts: string[];
  /** How many of `forSale` have their text made. */
  folded: number;
  /** The last search: a longer text holding it looks only through its matches. */
  last: { category: string; needle: string; places: readonly number[] } | null;
}

const indexes = new WeakMap<ProductIndex, CatalogueIndex>();

function categoryOf(product: ProductRecord): string {
  return typeof product.category === "string" ? product.category.trim() : "";
}

function catalogueIndex(products: readonly ProductRecord[]): CatalogueIndex {
  const key = productIndex(products);
  let index = indexes.get(key);
  if (index) return index;
  const forSale: number[] = [];
  const inCategory = new Map<string, number[]>();
  for (let place = 0; place < products.length; place++) {
    if (products[place].raw_material === true) continue;
    forSale.push(place);
    const name = categoryOf(products[place]);
    const places = inCategory.get(name);
    if (places) places.push(place);
    else inCategory.set(name, [place]);
  }
  const categories = [...inCategory.keys()].filter((name) => name !== "");
  const texts = new Array<string>(products.length).fill("");
  index = { forSale, categories, inCategory, texts, folded: 0, last: null };
  indexes.set(key, index);
  return index;
}

/** Makes the searched texts not made yet, up to the time `until` (performance.now()) if given. */
function foldTexts(products: readonly ProductRecord[], index: CatalogueIndex, until = Infinity) {
  const { forSale, texts } = index;
  while (index.folded < forSale.length) {
    const place = forSale[index.folded++];
    const product = products[place];
    texts[place] = foldForSearch(`${product.name} ${product.code ?? ""}`);
    if (index.folded % ITEMS_BETWEEN_CLOCK_CHECKS === 0 && performance.now() >= until) break;
  }
  return texts;
}

/**
 * Makes a stretch of the catalogue's searched texts, until `until` (performance.now()), so the
 * first key typed finds them made; true once they all are.
 */
export function foldCatalogueTexts(products: readonly ProductRecord[], until: number): boolean {
  const index = catalogueIndex(products);
  foldTexts(products, index, until);
  return index.folded === index.forSale.length;
}

/** The places of the sellable products in the list. */
export function sellablePlaces(products: readonly ProductRecord[]): readonly number[] {
  return catalogueIndex(products).forSale;
}

/** The categories of the sellable products, in the order they first appear. */
export function catalogueCategories(products: readonly ProductRecord[]): readonly string[] {
  return catalogueIndex(products).categories;
}

/**
 * The places of the sellable products in the category whose name, a space and code hold the
 * search text, both folded for search, in list order.
 */
export function filterCatalogue(
  products: readonly ProductRecord[],
  category: string,
  search: string,
): readonly number[] {
  const index = catalogueIndex(products);
  const needle = searchNeedle(search);
  const inCategory =
    category === ALL_CATEGORIES ? index.forSale : (index.inCategory.get(category) ?? []);
  if (!needle) return inCategory;
  const last = index.last?.category === category ? index.last : null;
  if (last?.needle === needle) return last.places;
  // Typing on narrows the last matches; anything else looks through the category again.
  const from = last !== null && needle.includes(last.needle) ? last.places : inCategory;
  const texts = foldTexts(products, index);
  const places = from.filter((place) => texts[place].includes(needle));
  index.last = { category, needle, places };
  return places;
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

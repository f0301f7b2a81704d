// Each product's place in the catalogue, kept with the list so the pay button, the local update
// after a sale, the catalogue's filters and a scan need not walk 50,000 products.
import type { ProductRecord } from "../../backend/products/productRecords";
import { latinDigits } from "../../domain/numbers";

/**
 * Shared by every list that holds the same products in the same places with the same names,
 * codes, categories and kinds: the list after a sale, or its reload, only changed stock. Whatever
 * is worked out from those fields (the sellable products, the categories, a search) holds for
 * all of them.
 */
export interface ProductIndex {
  /** Each product id's place in the list. */
  readonly places: ReadonlyMap<string, number>;
  /** Each code, as a scan reads it, to the first place of a sellable product with it. */
  readonly codes: ReadonlyMap<string, number>;
}

const indexes = new WeakMap<readonly ProductRecord[], ProductIndex>();
/** The list indexed last, to which the next list is compared before a new index is made. */
let lastIndexed: { list: readonly ProductRecord[]; index: ProductIndex } | null = null;

function sameEntry(a: ProductRecord, b: ProductRecord): boolean {
  return (
    a === b ||
    (a.id === b.id &&
      a.name === b.name &&
      a.code === b.code &&
      a.category === b.category &&
      a.raw_material === b.raw_material)
  );
}

/** Records of unchanged products keep their identity across reloads, so this is mostly `===`. */
function sameShape(a: readonly ProductRecord[], b: readonly ProductRecord[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!sameEntry(a[i], b[i])) return false;
  return true;
}

/** A code as scanners send it: a scanner in an Arabic layout types Arabic-Indic digits. */
export function scannedCode(text: string): string {
  return latinDigits(text.trim());
}

function indexOf(list: readonly ProductRecord[]): ProductIndex {
  const places = new Map<string, number>();
  const codes = new Map<string, number>();
  // The first place of an id or a code wins, as a search from the start would find it.
  for (let place = list.length - 1; place >= 0; place--) {
    const product = list[place];
    places.set(product.id, place);
    if (product.raw_material === true) continue;
    const code = scannedCode(product.code ?? "");
    if (code !== "") codes.set(code, place);
  }
  return { places, codes };
}

/** The list's index: made once per list, and taken over from the last list of the same shape. */
export function productIndex(list: readonly ProductRecord[]): ProductIndex {
  let index = indexes.get(list);
  if (index) return index;
  index =
    lastIndexed !== null && sameShape(lastIndexed.list, list) ? lastIndexed.index : indexOf(list);
  indexes.set(list, index);
  lastIndexed = { list, index };
  return index;
}

/** The product with this id in the list, found through its index. */
export function productById(
  list: readonly ProductRecord[],
  id: string | null | undefined,
): ProductRecord | undefined {
  if (!id) return undefined;
  const place = productIndex(list).places.get(id);
  return place === undefined ? undefined : list[place];
}

/**
 * The list with some records replaced at their places; it shares the list's index as long as the
 * replacements keep the fields the index stands for.
 */
export function withProductsReplaced(
  list: readonly ProductRecord[],
  replace: (product: ProductRecord) => ProductRecord,
  ids: Iterable<string>,
): ProductRecord[] {
  const index = productIndex(list);
  const next = list.slice();
  let shapeKept = true;
  for (const id of ids) {
    const place = index.places.get(id);
    if (place === undefined) continue;
    next[place] = replace(list[place]);
    shapeKept &&= sameEntry(list[place], next[place]);
  }
  if (shapeKept) {
    indexes.set(next, index);
    lastIndexed = { list: next, index };
  }
  return next;
}

/** The first sellable product whose code reads as `code` (a scanned code). */
export function productByScannedCode(
  list: readonly ProductRecord[],
  code: string,
): ProductRecord | undefined {
  const place = productIndex(list).codes.get(code);
  return place === undefined ? undefined : list[place];
}

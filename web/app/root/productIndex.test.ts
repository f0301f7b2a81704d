import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { productById, productIndex, withProductsReplaced } from "./productIndex";

const catalogue = (): ProductRecord[] =>
  ["a", "b", "c", "d"].map(
    (id, k) =>
      ({ id, name: `صنف ${id}`, code: `C${k}`, category: "مشروبات", qty: 10 }) as ProductRecord,
  );
const at =
  (place: number, change: Partial<ProductRecord>) =>
  (list: ProductRecord[]): ProductRecord[] =>
    list.map((product, k) => (k === place ? { ...product, ...change } : product));

describe("the catalogue's index", () => {
  it.each<[string, (list: ProductRecord[]) => ProductRecord[], boolean]>([
    ["stock changed, the other records kept", at(1, { qty: 0 }), true],
    ["every record read anew with the same fields", (list) => list.map((p) => ({ ...p })), true],
    ["a price changed", at(2, { sell: 5 }), true],
    ["a product renamed", at(1, { name: "آخر" }), false],
    ["a code changed", at(3, { code: "X" }), false],
    ["a category changed", at(0, { category: "حلويات" }), false],
    ["a product made a raw material", at(0, { raw_material: true }), false],
    ["a product added", (list) => [...list, { ...list[0], id: "e" }], false],
    ["two products swapped", (list) => [list[1], list[0], ...list.slice(2)], false],
  ])("%s: taken over is %s", (_, change, shared) => {
    const list = catalogue();
    const index = productIndex(list);
    const next = change(list);
    expect(productIndex(next) === index).toBe(shared);
    // Either way every product is found at its place.
    for (const product of next) expect(productById(next, product.id)).toBe(product);
    expect(productById(next, "nothing")).toBeUndefined();
  });

  it("replaces records at their places in a new list that keeps the index, leaving the old list as it was", () => {
    const list = catalogue();
    const index = productIndex(list);
    const next = withProductsReplaced(list, (p) => ({ ...p, qty: p.qty - 1 }), ["c", "gone", "a"]);
    expect(next.map((p) => p.qty)).toEqual([9, 10, 9, 10]);
    expect(list.map((p) => p.qty)).toEqual([10, 10, 10, 10]);
    expect(next[1]).toBe(list[1]);
    expect(next[3]).toBe(list[3]);
    expect(productIndex(next)).toBe(index);

    // A replacement that renames a product gives the new list an index of its own.
    const renamed = withProductsReplaced(next, (p) => ({ ...p, name: "آخر" }), ["b"]);
    expect(productIndex(renamed)).not.toBe(index);
    expect(productById(renamed, "b")?.name).toBe("آخر");
  });
});

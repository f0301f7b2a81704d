import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { withProductsReplaced } from "../root/productIndex";
import { productByCode } from "./catalogue";

const product = (id: string, code: string | null, raw = false) =>
  ({
    id,
    name: `صنف ${id}`,
    code,
    qty: 5,
    ...(raw ? { raw_material: true } : {}),
  }) as ProductRecord;

const shelf = (): ProductRecord[] => [
  product("flour", "100", true),
  product("bread", "100"),
  product("tea", "٦٢٢٣٠٠٠٠٠٠١٧"),
  product("milk", "۴۴۱"),
  product("rice", "  777 "),
  product("oil", "OIL-5"),
  product("oil2", "OIL-5"),
  product("sugar", "200", true),
  product("none", null),
  product("blank", ""),
];

describe("finding a product by its code", () => {
  it.each<[string, string, string | null]>([
    ["a raw material's code goes to the sellable product with it", "100", "bread"],
    ["a code stored in Arabic-Indic digits, scanned in Latin ones", "622300000017", "tea"],
    ["a code scanned in Arabic-Indic digits", "٦٢٢٣٠٠٠٠٠٠١٧", "tea"],
    ["a code stored in Extended Arabic-Indic digits", "441", "milk"],
    ["a code stored with spaces around it", "777", "rice"],
    ["a scan with spaces around it", " 777\t", "rice"],
    ["two products with one code: the first", "OIL-5", "oil"],
    ["a code only a raw material has", "200", null],
    ["a code nobody has", "999", null],
    ["a code compared whole, not as a part", "77", null],
    ["letters compared as they are", "oil-5", null],
    ["an empty scan", "   ", null],
  ])("%s", (_, scanned, id) => {
    expect(productByCode(shelf(), scanned)?.id ?? null).toBe(id);
  });

  it("reads no product's code once the list is indexed, nor after a sale changed its stock", () => {
    let reads = 0;
    const counted = shelf().map((record) => {
      const { code, raw_material: raw, ...rest } = record;
      return Object.defineProperties(
        { ...rest },
        {
          code: { enumerable: true, get: () => (reads++, code) },
          raw_material: { enumerable: true, get: () => (reads++, raw) },
        },
      ) as ProductRecord;
    });
    expect(productByCode(counted, "100")?.id).toBe("bread");
    expect(reads).toBeGreaterThan(0);

    reads = 0;
    const scans = ["622300000017", "441", "777", "OIL-5", "200", "999"];
    expect(scans.map((code) => productByCode(counted, code)?.id ?? null)).toEqual([
      "tea",
      "milk",
      "rice",
      "oil",
      null,
      null,
    ]);
    expect(reads).toBe(0);

    // The list after a sale holds new records of the sold products and shares the index.
    const sold = withProductsReplaced(counted, (p) => ({ ...p, qty: p.qty - 1 }), ["tea"]);
    reads = 0;
    expect(productByCode(sold, "٦٢٢٣٠٠٠٠٠٠١٧")).toBe(sold[2]);
    expect(productByCode(sold, "777")?.id).toBe("rice");
    expect(reads).toBe(0);
  });
});

import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import { withProductsReplaced } from "../root/productIndex";
import {
  ALL_CATEGORIES,
  catalogueCategories,
  filterCatalogue,
  foldCatalogueTexts,
  productByCode,
} from "./catalogue";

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

describe("the catalogue's search", () => {
  const item = (id: string, name: string, code: string | null, category?: string, raw = false) =>
    ({
      id,
      name,
      code,
      qty: 5,
      ...(category === undefined ? {} : { category }),
      ...(raw ? { raw_material: true } : {}),
    }) as ProductRecord;
  const catalogue = (): ProductRecord[] => [
    item("milk", "حليب طازج", "6223000000017", " ألبان "),
    item("milk2", "حليب بودرة", "0412345678905", "ألبان"),
    item("yogurt", "لبن رائب", "04", "ألبان"),
    item("flour", "طحين", "100", "مخبز", true),
    item("bread", "خبز عربي", "SH-12", "مخبز"),
    item("cake", "Cake Mix", "sh-120", "مخبز"),
    item("tea", "شاي أحمر", null),
    item("sugar", "سكر", ""),
  ];

  /** The search as it was: every sellable product's "<name> <code>" in lower case, looked through whole. */
  function plainSearch(products: ProductRecord[], category: string, search: string): string[] {
    const needle = search.trim().toLowerCase();
    return products
      .filter((p) => p.raw_material !== true)
      .filter((p) => category === ALL_CATEGORIES || (p.category ?? "").trim() === category)
      .filter((p) => !needle || `${p.name} ${p.code ?? ""}`.toLowerCase().includes(needle))
      .map((p) => p.id);
  }
  const found = (products: ProductRecord[], category: string, search: string) =>
    filterCatalogue(products, category, search).map((place) => products[place].id);

  it.each<[string, string, string, string[]]>([
    ["a part of a name", ALL_CATEGORIES, "حليب", ["milk", "milk2"]],
    ["a part in the middle of a name", ALL_CATEGORIES, "رائ", ["yogurt"]],
    ["a whole code", ALL_CATEGORIES, "6223000000017", ["milk"]],
    ["a code's leading zero", ALL_CATEGORIES, "04", ["milk2", "yogurt"]],
    ["a code with its leading zero", ALL_CATEGORIES, "0412345678905", ["milk2"]],
    ["a shop code, in either case", ALL_CATEGORIES, "sh-12", ["bread", "cake"]],
    ["a name in other case", ALL_CATEGORIES, "CAKE", ["cake"]],
    ["a name's end and the code after the space", ALL_CATEGORIES, "طازج 622", ["milk"]],
    ["spaces around the text", ALL_CATEGORIES, "  خبز ", ["bread"]],
    ["a raw material's name", ALL_CATEGORIES, "طحين", []],
    [
      "nothing typed",
      ALL_CATEGORIES,
      "",
      ["milk", "milk2", "yogurt", "bread", "cake", "tea", "sugar"],
    ],
    ["a category and nothing typed", "ألبان", "", ["milk", "milk2", "yogurt"]],
    ["a category and a text", "مخبز", "sh", ["bread", "cake"]],
    ["a text of another category", "مخبز", "حليب", []],
  ])("finds %s as the plain search does", (_, category, search, ids) => {
    const products = catalogue();
    expect(found(products, category, search)).toEqual(ids);
    expect(found(products, category, search)).toEqual(plainSearch(products, category, search));
  });

  it("answers the plain search key after key, deleting, pasting and changing category", () => {
    const products = catalogue();
    const steps: [string, string][] = [
      [ALL_CATEGORIES, "ح"],
      [ALL_CATEGORIES, "حل"],
      [ALL_CATEGORIES, "حلي"],
      [ALL_CATEGORIES, "حليب"],
      [ALL_CATEGORIES, "حليب ب"],
      [ALL_CATEGORIES, "حليب"],
      [ALL_CATEGORIES, "ل"],
      ["ألبان", "ل"],
      ["ألبان", "لب"],
      ["مخبز", "لب"],
      [ALL_CATEGORIES, "0"],
      [ALL_CATEGORIES, "04"],
      [ALL_CATEGORIES, "041"],
      [ALL_CATEGORIES, "SH"],
      [ALL_CATEGORIES, "sh-1"],
      [ALL_CATEGORIES, ""],
    ];
    for (const [category, search] of steps)
      expect(found(products, category, search)).toEqual(plainSearch(products, category, search));
    expect(catalogueCategories(products)).toEqual(["ألبان", "مخبز"]);
  });
});

describe("the catalogue's searched texts made a stretch at a time", () => {
  // 600 products, every third named with marks: a stretch makes 256 texts at least.
  const many = () =>
    Array.from(
      { length: 600 },
      (_, k) =>
        ({
          id: `P${k}`,
          name: k % 3 === 0 ? `مُحَمَّص ${k}` : `أرز ${k}`,
          code: String(1000 + k),
          qty: 1,
        }) as ProductRecord,
    );
  const places = (list: readonly ProductRecord[], typed: string) =>
    filterCatalogue(list, ALL_CATEGORIES, typed).map((place) => list[place].id);

  it("finds the same products part way through the texts and after them all", () => {
    const list = many();
    expect(foldCatalogueTexts(list, 0)).toBe(false);
    expect(places(list, "محمص 59")).toEqual(["P591", "P594", "P597"]);
    expect(foldCatalogueTexts(list, Infinity)).toBe(true);
    expect(places(list, "محمص 59")).toEqual(["P591", "P594", "P597"]);
    expect(places(list, "ارز 59")).toEqual([
      "P59",
      "P590",
      "P592",
      "P593",
      "P595",
      "P596",
      "P598",
      "P599",
    ]);
  });
});

// Every search of the program finds names stored with marks and hamza forms, and codes and phones
// stored in other digits, when the cashier types them loosely: on rows written and read back
// through the real backend.
import { beforeAll, describe, expect, it } from "vitest";
import { runAction } from "../../backend/actions/runAction";
import type { ProductRecord } from "../../backend/products/productRecords";
import { foldForSearch } from "../../domain/searchFold";
import { searchParties, type ListedParty } from "../../domain/clients/partyList";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import { matchingProducts } from "../invoices/ProductAdder";
import { ALL_CATEGORIES, filterCatalogue } from "../pos/catalogue";
import { listedForLabels } from "../products/labelPicking";
import { searchProducts } from "../products/productListing";
import { offeredProducts, productForEnter } from "../suppliers/panelLines";

const driver = useHostDriver();
let db: DbHandle;
const act = <T>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, {
    user_id: "U1",
    now: () => "2026-03-01T09:00:00.000Z",
  }) as Promise<T>;

let products: ProductRecord[] = [];
let clients: ListedParty[] = [];

beforeAll(async () => {
  db = await openMigratedDatabase(driver);
  const stored = [
    ["مُحَمَّص بلدي", "1001"],
    ["أرز مصري", "1002"],
    ["شاي الهيئة", "٦٢٩٠٠٠١٢٣٤٥٦٧"],
    ["قهوة مُؤَسَّسَة الشام", "۷۷۰۱"],
    ["Pepsi Cola", "PEP-1"],
    ["خبز", "1003"],
  ];
  for (const [name, code] of stored) await act("insertProduct", { name, code, sell: 1 });
  for (const [name, phone] of [
    ["أحمد الحلبي", "٠٩٣٣١٢٣٤٥٦"],
    ["إسماعيل حسن", "0944000111"],
    ["مكتبة النور", "0955000222"],
    ["مُصْطَفَى علي", "0966000333"],
  ])
    await act("insertClient", { name, phone, type: "client" });
  products = await act<ProductRecord[]>("getProducts");
  clients = await act<ListedParty[]>("getClients");
});

const names = (rows: readonly { name: string }[]) => rows.map((row) => row.name);

describe("the product searches", () => {
  const searches: [string, (typed: string) => string[]][] = [
    [
      "the sales screen's catalogue",
      (typed) =>
        filterCatalogue(products, ALL_CATEGORIES, typed).map((place) => products[place].name),
    ],
    ["the products page", (typed) => names(searchProducts(products, typed))],
    ["the labels page", (typed) => names(listedForLabels(products, typed))],
    ["the amendment editor's adder", (typed) => names(matchingProducts(products, typed))],
    ["the purchase and damage panels", (typed) => names(offeredProducts(products, typed))],
  ];
  const typedLoosely: [string, string][] = [
    ["محمص", "مُحَمَّص بلدي"],
    ["ارز مصرى", "أرز مصري"],
    ["الهييه", "شاي الهيئة"],
    ["موسسه", "قهوة مُؤَسَّسَة الشام"],
    ["6290001234567", "شاي الهيئة"],
    ["٧٧٠١", "قهوة مُؤَسَّسَة الشام"],
    ["pepsi", "Pepsi Cola"],
  ];

  it.each(
    searches.flatMap(([search, find]) =>
      typedLoosely.map(([typed, name]) => [search, typed, name, find] as const),
    ),
  )("%s finds %j as «%s»", (_search, typed, name, find) => {
    expect(find(typed)).toEqual([name]);
  });

  it("the purchase panels' Enter takes the product whose name is typed without its marks", () => {
    expect(productForEnter(products, "خبز")).toEqual({ product: products[5] });
    expect(productForEnter(products, "محمص بلدي")).toEqual({ product: products[0] });
    expect(productForEnter(products, "٧٧٠١")).toEqual({ product: products[3] });
  });

  it("shows the names as they are stored", () => {
    expect(names(searchProducts(products, "محمص"))).toEqual(["مُحَمَّص بلدي"]);
    expect(products.map((product) => product.name)).not.toEqual(
      products.map((product) => foldForSearch(product.name)),
    );
  });
});

describe("the clients page's search", () => {
  it.each([
    ["احمد", "أحمد الحلبي"],
    ["اسماعيل", "إسماعيل حسن"],
    ["مكتبه", "مكتبة النور"],
    ["مصطفي", "مُصْطَفَى علي"],
    ["0933123456", "أحمد الحلبي"],
    ["٠٩٤٤", "إسماعيل حسن"],
  ])("finds %j as «%s»", (typed, name) => {
    expect(names(searchParties(clients, typed))).toEqual([name]);
  });
});

import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import {
  categoryLabel,
  expiringProducts,
  expiryHintText,
  madeToOrderText,
  makeToOrderQuestion,
  searchProducts,
  zeroStockItems,
  zeroStockText,
} from "./productListing";

const product = (fields: Partial<ProductRecord>): ProductRecord => ({
  id: "P",
  merchant_id: "local",
  code: "",
  name: "صنف",
  unit: "قطعة",
  sell: 1,
  buy: 0,
  qty: 0,
  min_qty: 0,
  has_recipe: false,
  track_stock: true,
  created_at: "2026-01-01T00:00:00.000Z",
  ...fields,
});

const TODAY = "2026-03-10";

describe("searchProducts", () => {
  const list = [
    product({ id: "1", name: "Pepsi Cola", code: "6291", category: "مشروبات" }),
    product({ id: "2", name: "خبز", code: "1234" }),
    product({ id: "3", name: "عصير", category: "مشروبات باردة" }),
  ];

  it.each<[string, string[]]>([
    ["pepsi", ["1"]],
    ["COLA", ["1"]],
    ["123", ["2"]],
    ["مشروبات", ["1", "3"]],
    ["cola 6291", ["1"]],
    ["  ", ["1", "2", "3"]],
    ["لا شيء", []],
  ])("%j finds %j", (query, ids) => {
    expect(searchProducts(list, query).map((p) => p.id)).toEqual(ids);
  });
});

describe("categoryLabel", () => {
  it.each<[Partial<ProductRecord>, string]>([
    [{ category: "حبوب" }, "حبوب"],
    [{}, "أخرى"],
    [{ raw_material: true }, "مواد أولية"],
    [{ raw_material: true, category: "لحوم" }, "لحوم"],
  ])("%j is shown under %s", (fields, label) => {
    expect(categoryLabel(product(fields))).toBe(label);
  });
});

describe("expiry hint", () => {
  const expired = product({ id: "E", expiry_date: "2026-03-01" });
  const soon = product({ id: "S", expiry_date: "2026-03-20" });
  const today = product({ id: "T", expiry_date: TODAY });
  const fine = product({ id: "F", expiry_date: "2026-06-01" });
  const none = product({ id: "N" });

  it.each<[string, ProductRecord[], string]>([
    [
      "expired and soon",
      [expired, soon, today],
      "1 انتهت صلاحيته، و2 تنتهي صلاحيته خلال 30 يومًا.",
    ],
    ["expired only", [expired], "1 انتهت صلاحيته."],
    ["soon only", [soon], "1 تنتهي صلاحيته خلال 30 يومًا."],
  ])("%s", (_label, list, text) => {
    expect(expiryHintText(list, TODAY)).toBe(text);
  });

  it("picks expired and soon products, soonest first", () => {
    expect(expiringProducts([fine, soon, none, expired, today], TODAY).map((p) => p.id)).toEqual([
      "E",
      "T",
      "S",
    ]);
  });
});

describe("zero-stock hint", () => {
  it("counts counted dishes at or below zero, not raw materials or dishes made to order", () => {
    const list = [
      product({ id: "A", qty: 0 }),
      product({ id: "B", qty: -2 }),
      product({ id: "C", qty: 1 }),
      product({ id: "D", qty: 0, raw_material: true }),
      product({ id: "E", qty: 0, track_stock: false }),
    ];
    expect(zeroStockItems(list).map((p) => p.id)).toEqual(["A", "B"]);
  });

  it.each<[number, string]>([
    [1, "صنف واحد كميته صفر، فيظهر عليه"],
    [2, "صنفان كميتهما صفر، فيظهر عليهما"],
    [3, "3 أصناف كميتها صفر، فيظهر عليها"],
    [11, "11 صنفًا كميتها صفر، فيظهر عليها"],
    [102, "102 صنف كميتها صفر، فيظهر عليها"],
  ])("says %i", (count, text) => {
    expect(zeroStockText(count)).toBe(
      `${text} «نفد» عند البيع. الطبق الذي يُحضَّر عند الطلب لا يحتاج مخزونًا.`,
    );
  });

  it("names the first twelve items and counts the rest", () => {
    const items = Array.from({ length: 14 }, (_, i) =>
      product({ id: String(i), name: `ص${i + 1}` }),
    );
    expect(makeToOrderQuestion(items)).toBe(
      "اجعلها تُحضَّر عند الطلب؟\nص1، ص2، ص3، ص4، ص5، ص6، ص7، ص8، ص9، ص10، ص11، ص12 و2 غيرها",
    );
    expect(makeToOrderQuestion(items.slice(0, 1))).toBe("اجعله يُحضَّر عند الطلب؟\nص1");
  });

  it.each<[number, string]>([
    [1, "يُحضَّر عند الطلب الآن: صنف واحد"],
    [4, "يُحضَّر عند الطلب الآن: 4 أصناف"],
    [12, "يُحضَّر عند الطلب الآن: 12 صنفًا"],
  ])("confirms %i", (count, text) => {
    expect(madeToOrderText(count)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { refusalOfSync } from "../../test/refusal";
import { productIdsOfRule, validateOfferRule, type OfferProduct } from "./offerRules";
import type { OfferKind } from "./offerTypes";

const PRODUCTS: Record<string, OfferProduct> = {
  A: { id: "A", name: "شاورما", price_minor: 60_000 },
  B: { id: "B", name: "كولا", price_minor: 5_000 },
};
const lookup = (id: string) => PRODUCTS[id] ?? null;

const refusal = (kind: OfferKind, rule: unknown) =>
  refusalOfSync(() => validateOfferRule(kind, rule, lookup), "the rule");

describe("validateOfferRule accepts and keeps only the kind's fields", () => {
  it.each<[string, OfferKind, unknown, unknown]>([
    [
      "price by percent",
      "price",
      { product_id: "A", percent: 100, price_minor: 1, extra: 1 },
      { product_id: "A", percent: 100 },
    ],
    [
      "price below the current one",
      "price",
      { product_id: "A", price_minor: 59_999 },
      { product_id: "A", price_minor: 59_999 },
    ],
    [
      "buy and get free",
      "quantity",
      { product_id: "B", buy_milli: 2000, free_milli: 1000, pay_minor: 5 },
      { product_id: "B", buy_milli: 2000, free_milli: 1000 },
    ],
    [
      "quantity for a price",
      "quantity",
      { product_id: "B", buy_milli: 3000, pay_minor: 14_999 },
      { product_id: "B", buy_milli: 3000, pay_minor: 14_999 },
    ],
    [
      "combo just below its parts",
      "combo",
      {
        items: [
          { product_id: "A", qty_milli: 1000, x: 1 },
          { product_id: "B", qty_milli: 2000 },
        ],
        price_minor: 69_999,
      },
      {
        items: [
          { product_id: "A", qty_milli: 1000 },
          { product_id: "B", qty_milli: 2000 },
        ],
        price_minor: 69_999,
      },
    ],
    [
      "invoice percent on every invoice",
      "invoice",
      { min_total_minor: 0, percent: 5, amount_minor: 9 },
      { min_total_minor: 0, percent: 5 },
    ],
    [
      "invoice amount above a minimum",
      "invoice",
      { min_total_minor: 100_000, amount_minor: 1 },
      { min_total_minor: 100_000, amount_minor: 1 },
    ],
  ])("%s", (_label, kind, rule, stored) => {
    expect(validateOfferRule(kind, rule, lookup)).toEqual(stored);
  });
});

describe("validateOfferRule refuses", () => {
  it.each<[string, OfferKind, unknown, string, string]>([
    [
      "an unknown product",
      "price",
      { product_id: "Z", percent: 10 },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
    [
      "a missing product",
      "quantity",
      { buy_milli: 1000, free_milli: 1000 },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
    [
      "a percent of 0",
      "price",
      { product_id: "A", percent: 0 },
      "INVALID_OFFER",
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a percent above 100",
      "price",
      { product_id: "A", percent: 100.5 },
      "INVALID_OFFER",
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a percent that is text",
      "price",
      { product_id: "A", percent: "abc" },
      "INVALID_OFFER",
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a fractional price",
      "price",
      { product_id: "A", price_minor: 10.5 },
      "INVALID_OFFER",
      "اكتب سعر العرض أو نسبة خصم صحيحة",
    ],
    [
      "a price equal to today's",
      "price",
      { product_id: "A", price_minor: 60_000 },
      "NO_SAVING",
      "سعر العرض ليس أقل من سعر شاورما الآن",
    ],
    [
      "no quantity",
      "quantity",
      { product_id: "B", buy_milli: 0, free_milli: 1000 },
      "INVALID_OFFER",
      "اكتب الكمية",
    ],
    [
      "a free quantity of 0",
      "quantity",
      { product_id: "B", buy_milli: 1000, free_milli: 0 },
      "INVALID_OFFER",
      "اكتب كم يأخذ ببلاش",
    ],
    [
      "no quantity price",
      "quantity",
      { product_id: "B", buy_milli: 1000 },
      "INVALID_OFFER",
      "اكتب سعر الكمية",
    ],
    [
      "a quantity price at the regular price",
      "quantity",
      { product_id: "B", buy_milli: 3000, pay_minor: 15_000 },
      "NO_SAVING",
      "سعر العرض ليس أقل من سعر الكمية نفسها من كولا الآن",
    ],
    [
      "a product listed twice, before anything else",
      "combo",
      {
        items: [
          { product_id: "A", qty_milli: 0 },
          { product_id: "A", qty_milli: 1000 },
        ],
      },
      "INVALID_OFFER",
      "الصنف مكرر في المجموعة: اكتب كميته",
    ],
    [
      "a combo of one item",
      "combo",
      { items: [{ product_id: "A", qty_milli: 1000 }], price_minor: 1 },
      "INVALID_OFFER",
      "المجموعة صنفان على الأقل",
    ],
    [
      "a combo without items",
      "combo",
      { price_minor: 1 },
      "INVALID_OFFER",
      "المجموعة صنفان على الأقل",
    ],
    [
      "a combo item without quantity",
      "combo",
      {
        items: [
          { product_id: "A", qty_milli: 1000 },
          { product_id: "B", qty_milli: 0 },
        ],
        price_minor: 1,
      },
      "INVALID_OFFER",
      "اكتب كمية كولا",
    ],
    [
      "a combo without a price",
      "combo",
      {
        items: [
          { product_id: "A", qty_milli: 1000 },
          { product_id: "B", qty_milli: 1000 },
        ],
      },
      "INVALID_OFFER",
      "اكتب سعر المجموعة",
    ],
    [
      "a combo at the price of its parts",
      "combo",
      {
        items: [
          { product_id: "A", qty_milli: 1000 },
          { product_id: "B", qty_milli: 1000 },
        ],
        price_minor: 65_000,
      },
      "NO_SAVING",
      "سعر المجموعة ليس أقل من أسعار أصنافها الآن",
    ],
    [
      "a negative minimum",
      "invoice",
      { min_total_minor: -1, percent: 5 },
      "INVALID_OFFER",
      "اكتب أقل مبلغ للفاتورة",
    ],
    [
      "an invoice amount of 0",
      "invoice",
      { min_total_minor: 0, amount_minor: 0 },
      "INVALID_OFFER",
      "اكتب نسبة الخصم أو مبلغه",
    ],
    [
      "an invoice percent above 100",
      "invoice",
      { min_total_minor: 0, percent: 101 },
      "INVALID_OFFER",
      "اكتب نسبة الخصم أو مبلغه",
    ],
  ])("%s", (_label, kind, rule, code, message) => {
    expect(refusal(kind, rule)).toEqual({ code, message });
  });
});

describe("productIdsOfRule", () => {
  it("names each product once", () => {
    expect(
      productIdsOfRule({
        product_id: "A",
        items: [{ product_id: "B" }, { product_id: "A" }, null, { qty_milli: 1 }],
      }),
    ).toEqual(["A", "B"]);
  });
});

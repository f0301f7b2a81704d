import { describe, expect, it } from "vitest";
import type { ProductRecord } from "../../backend/products/productRecords";
import {
  buildProductPayload,
  draftOf,
  type DraftContext,
  hidesStockFields,
  newDraft,
  type ProductDraft,
} from "./productDraft";

const NOW = "2026-03-10T08:00:00.000Z";
const NO_RATE = { rate: null, step: 0 };
const RATE = { rate: 15000, step: 500 };

const context = (fields: Partial<DraftContext> = {}): DraftContext => ({
  restaurant: false,
  pricing: NO_RATE,
  categories: ["مشروبات", "أخرى"],
  editing: null,
  now: NOW,
  ...fields,
});
const draft = (fields: Partial<ProductDraft> = {}, restaurant = false): ProductDraft => ({
  ...newDraft(restaurant),
  ...fields,
});

describe("buildProductPayload refusals", () => {
  it.each<[string, Partial<ProductDraft>, Partial<DraftContext>, string, string]>([
    [
      "a shop product without a code",
      { name: "شاي", sell: 5 },
      {},
      "code",
      "اكتب الكود، أو اضغط «رمز جديد» ليُعطى رمزًا",
    ],
    [
      "a shop product without a code or a name, the code first as the form reads",
      { sell: 5 },
      {},
      "code",
      "اكتب الكود، أو اضغط «رمز جديد» ليُعطى رمزًا",
    ],
    ["a shop product without a name", { code: "12", sell: 5 }, {}, "name", "اكتب اسم المنتج"],
    ["a dish without a name", { sell: 5 }, { restaurant: true }, "name", "اكتب اسم الصنف"],
    [
      "no sale price at all",
      { name: "شاي", code: "1" },
      {},
      "sell",
      "سعر البيع مطلوب — بالليرة أو بالدولار",
    ],
    [
      "a dollar price without a rate",
      { name: "شاي", code: "1", dollar_price: 2 },
      {},
      "sell",
      "أدخل سعر البيع بالليرة، أو اضبط سعر الصرف في الإعدادات ليُحسب من الدولار تلقائياً",
    ],
  ])("refuses %s", (_label, fields, ctx, field, message) => {
    expect(buildProductPayload(draft(fields), context(ctx))).toEqual({ ok: false, field, message });
  });
});

describe("buildProductPayload", () => {
  it("builds a new shop product with the first category and a new id", () => {
    const result = buildProductPayload(
      draft({
        code: " 629 ",
        name: " شاي ",
        sell: 12.5,
        buy: 9,
        qty: 4,
        min_qty: 1,
        expiry_date: "2026-05-01",
      }),
      context(),
    );
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.payload.id).toMatch(/^P[0-9A-Z]+$/);
    expect(result.payload).toMatchObject({
      code: "629",
      name: "شاي",
      sell: 12.5,
      buy: 9,
      dollar_price: 0,
      dollar_buy: 0,
      qty: 4,
      min_qty: 1,
      unit: "قطعة",
      category: "مشروبات",
      image_url: "",
      expiry_date: "2026-05-01",
      modifiers: [],
      track_stock: true,
      created_at: NOW,
    });
    expect(result.payload).not.toHaveProperty("raw_material");
  });

  it("takes the pound prices from the dollar prices while a rate is set", () => {
    const result = buildProductPayload(
      draft({ code: "1", name: "شاحن", sell: 1, buy: 1, dollar_price: 1.1, dollar_buy: 0.73 }),
      context({ pricing: RATE }),
    );
    expect(result).toMatchObject({
      ok: true,
      payload: { sell: 16500, buy: 10950, dollar_price: 1.1, dollar_buy: 0.73 },
    });
  });

  it("gives a restaurant item a code by kind, and reads its extras", () => {
    const dish = buildProductPayload(
      draft({ name: "شاورما", sell: 15000, modifiers_text: "جبنة=500\n\nصوص" }, true),
      context({ restaurant: true }),
    );
    expect(dish).toMatchObject({ ok: true, payload: { track_stock: false, raw_material: false } });
    if (!dish.ok) return;
    expect(dish.payload.code).toMatch(/^P[0-9A-Z]+$/);
    expect(
      (dish.payload.modifiers as { name: string; price: number }[]).map(({ name, price }) => [
        name,
        price,
      ]),
    ).toEqual([
      ["جبنة", 500],
      ["صوص", 0],
    ]);

    const material = buildProductPayload(
      draft({ name: "طحين", raw_material: true, made_to_order: false }, true),
      context({ restaurant: true }),
    );
    expect(material).toMatchObject({
      ok: true,
      payload: { sell: 0, raw_material: true, track_stock: true },
    });
    if (material.ok) expect(material.payload.code).toMatch(/^M[0-9A-Z]+$/);
  });

  it("keeps an edited product's id, time, recipe cost and, in a shop, its extras", () => {
    const editing: ProductRecord = {
      id: "P7",
      merchant_id: "local",
      code: "77",
      name: "فطيرة",
      unit: "قطعة",
      sell: 10,
      buy: 4,
      qty: 2,
      min_qty: 0,
      has_recipe: true,
      track_stock: true,
      created_at: "2026-01-01T00:00:00.000Z",
      modifiers: [{ id: "MOD1", name: "زعتر", price: 1 }],
    };
    const result = buildProductPayload(
      { ...draftOf(editing), buy: 99, qty: 3 },
      context({ editing }),
    );
    expect(result).toMatchObject({
      ok: true,
      payload: {
        id: "P7",
        code: "77",
        buy: 4,
        qty: 3,
        created_at: "2026-01-01T00:00:00.000Z",
        modifiers: [{ id: "MOD1", name: "زعتر", price: 1 }],
      },
    });
  });
});

describe("the form's fields", () => {
  it("makes a new restaurant item to order, a shop product counted", () => {
    expect(newDraft(true).made_to_order).toBe(true);
    expect(newDraft(false).made_to_order).toBe(false);
  });

  it.each<[string, Partial<ProductDraft>, boolean, boolean]>([
    ["a dish made to order by the piece", { made_to_order: true }, true, true],
    ["a counted dish", { made_to_order: false }, true, false],
    ["a raw material", { made_to_order: true, raw_material: true }, true, false],
    ["a dish sold by the kilo", { made_to_order: true, unit: "كيلو" }, true, false],
    ["a shop product", { made_to_order: true }, false, false],
  ])("%s hides the stock fields: %s", (_label, fields, restaurant, hidden) => {
    expect(hidesStockFields(draft(fields, restaurant), restaurant)).toBe(hidden);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { databaseRows } from "../../test/databaseRows";
import { refusalOf } from "../../test/refusal";
import { insertInvoice } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { writeSetting } from "../shop/settingsStore";
import { startSetUpBackend } from "../testing/backendHarness";
import type { ProductRecord } from "./productRecords";

const driver = useHostDriver();
let db: DbHandle;
let now: string;
const act = <T = unknown>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => now }) as Promise<T>;

const refusal = (action: string, payload: unknown) => refusalOf(act(action, payload), action);

const insert = async (product: Record<string, unknown>) =>
  (await act<ProductRecord[]>("insertProduct", product))[0];
const update = async (id: string, upd: Record<string, unknown>) =>
  (await act<ProductRecord[]>("updateProduct", { id, upd }))[0];
const movements = (productId: string) =>
  db.all(
    "SELECT delta_milli, reason, invoice_id, line_id, created_by, created_at FROM stock_movements WHERE product_id = ? ORDER BY id",
    [productId],
  );
const audits = () =>
  db.all("SELECT action, entity, entity_id, user_id, detail_json FROM audit_log ORDER BY id");
const stored = async (id: string) =>
  (
    await db.all(
      "SELECT code, name, category, unit, price_minor, cost_minor, qty_milli, min_qty_milli, track_stock, extra_json, archived FROM products WHERE id = ?",
      [id],
    )
  )[0];

async function addRecipe(dishId: string, ingredientIds: string[]): Promise<void> {
  await db.run("INSERT INTO recipes (product_id, updated_by, updated_at) VALUES (?, 'OWNER', ?)", [
    dishId,
    now,
  ]);
  for (const [position, ingredient] of ingredientIds.entries()) {
    await db.run(
      "INSERT INTO recipe_lines (product_id, position, ingredient_id, qty_milli) VALUES (?, ?, ?, 100)",
      [dishId, position, ingredient],
    );
  }
}

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T09:00:00.000Z";
});

describe("insertProduct", () => {
  it("stores columns apart from the extra keys and answers the product as the screens read it", async () => {
    const product = await insert({
      id: "P1",
      code: "6291041500213",
      name: "  شاي أحمد ",
      category: "مشروبات",
      unit: "علبة",
      sell: 12.5,
      buy: "9.75",
      qty: 4,
      min_qty: 1.5,
      image_url: "https://x/t.png",
      raw_material: false,
      merchant_id: "other",
      has_recipe: true,
    });
    expect(product).toEqual({
      image_url: "https://x/t.png",
      raw_material: false,
      id: "P1",
      merchant_id: "local",
      code: "6291041500213",
      name: "شاي أحمد",
      category: "مشروبات",
      unit: "علبة",
      sell: 12.5,
      buy: 9.75,
      qty: 4,
      min_qty: 1.5,
      has_recipe: false,
      track_stock: true,
      created_at: now,
    });
    expect(await stored("P1")).toEqual({
      code: "6291041500213",
      name: "شاي أحمد",
      category: "مشروبات",
      unit: "علبة",
      price_minor: 1250,
      cost_minor: 975,
      qty_milli: 4000,
      min_qty_milli: 1500,
      track_stock: 1,
      extra_json: JSON.stringify({ image_url: "https://x/t.png", raw_material: false }),
      archived: 0,
    });
    expect(await audits()).toEqual([
      {
        action: "product_create",
        entity: "product",
        entity_id: "P1",
        user_id: "OWNER",
        detail_json: '{"name":"شاي أحمد"}',
      },
    ]);
  });

  it("fills what is missing: an id, no code, no category, the default unit, now", async () => {
    const product = await insert({ name: "خبز" });
    expect(product.id).toMatch(/^P[0-9A-F]{12}$/);
    expect(product).toMatchObject({
      code: "",
      unit: "قطعة",
      sell: 0,
      buy: 0,
      qty: 0,
      track_stock: true,
      created_at: now,
    });
    expect(product).not.toHaveProperty("category");
    expect(await stored(product.id)).toMatchObject({ code: null, category: null, unit: "قطعة" });
  });

  it.each<[string, Record<string, unknown>, number, object[]]>([
    [
      "a counted product opens with its quantity",
      { qty: 5 },
      5,
      [
        {
          delta_milli: 5000,
          reason: "opening",
          invoice_id: null,
          line_id: null,
          created_by: "OWNER",
          created_at: "2026-03-01T09:00:00.000Z",
        },
      ],
    ],
    [
      "a quantity in a decimal text counts",
      { qty: "2.25" },
      2.25,
      [{ delta_milli: 2250, reason: "opening" }],
    ],
    ["a product made to order ignores the quantity", { qty: 5, track_stock: false }, 0, []],
    ["no quantity writes no movement", {}, 0, []],
    [
      "only an exact false stops counting",
      { qty: 1, track_stock: 0 },
      1,
      [{ delta_milli: 1000, reason: "opening" }],
    ],
  ])("%s", async (_label, fields, qty, expected) => {
    const product = await insert({ id: "P1", name: "سكر", ...fields });
    expect(product.qty).toBe(qty);
    const rows = await movements("P1");
    expect(rows).toHaveLength(expected.length);
    expected.forEach((row, i) => expect(rows[i]).toMatchObject(row));
  });

  it.each<[string, unknown, unknown]>([
    ["a real day", " 2026-04-30 ", "2026-04-30"],
    ["an empty text", "", null],
    ["null", null, null],
  ])("stores an expiry date given as %s", async (_label, expiry, expected) => {
    expect((await insert({ id: "P1", name: "لبن", expiry_date: expiry })).expiry_date).toBe(
      expected,
    );
  });

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    ["a blank name", { name: "   ", qty: 3 }, { code: "INVALID", message: "اسم الصنف مطلوب" }],
    ["no name", { qty: 3 }, { code: "INVALID", message: "اسم الصنف مطلوب" }],
    [
      "an impossible expiry day",
      { name: "لبن", qty: 3, expiry_date: "2026-02-30" },
      { code: "INVALID_DATE", message: "تاريخ انتهاء الصلاحية غير صحيح" },
    ],
  ])("refuses %s and writes nothing", async (_label, fields, expected) => {
    expect(await refusal("insertProduct", { id: "P1", ...fields })).toEqual(expected);
    expect(await db.all("SELECT id FROM products")).toEqual([]);
    expect(await db.all("SELECT id FROM stock_movements")).toEqual([]);
    expect(await audits()).toEqual([]);
  });
});

describe("dollar prices", () => {
  it.each<[string, Record<string, unknown>, { sell: number; buy: number }]>([
    [
      "rate 15000, step 500",
      { exchange_rate: 15000, price_rounding_step: 500 },
      { sell: 16500, buy: 10950 },
    ],
    ["rate 15000, no step", { exchange_rate: 15000 }, { sell: 16500, buy: 10950 }],
    [
      "rate 1 means no rate",
      { exchange_rate: 1, price_rounding_step: 500 },
      { sell: 7000, buy: 5000 },
    ],
    ["rate 0 means no rate", { exchange_rate: 0 }, { sell: 7000, buy: 5000 }],
  ])("%s", async (_label, shop, prices) => {
    await writeSetting(db, "shop", shop);
    const product = await insert({
      id: "P1",
      name: "شاحن",
      sell: 7000,
      buy: 5000,
      dollar_price: 1.1,
      dollar_buy: 0.73,
    });
    expect(product).toMatchObject({ ...prices, dollar_price: 1.1, dollar_buy: 0.73 });
  });

  it("recomputes the pound price on every save of a dollar-priced product, until the dollar price is cleared", async () => {
    await writeSetting(db, "shop", { exchange_rate: 15000, price_rounding_step: 500 });
    await insert({ id: "P1", name: "شاحن", dollar_price: 2, dollar_buy: 1 });
    expect(await update("P1", { sell: 1000, name: "شاحن سريع" })).toMatchObject({
      sell: 30000,
      buy: 15000,
      name: "شاحن سريع",
    });
    await writeSetting(db, "shop", { exchange_rate: 16000, price_rounding_step: 500 });
    expect(await update("P1", { min_qty: 2 })).toMatchObject({ sell: 32000, buy: 16000 });
    expect(await update("P1", { dollar_price: 0, sell: 31000 })).toMatchObject({
      sell: 31000,
      buy: 16000,
      dollar_price: 0,
      dollar_buy: 1,
    });
  });
});

describe("updateProduct", () => {
  beforeEach(async () => {
    await insert({
      id: "P1",
      code: "111",
      name: "أرز",
      category: "حبوب",
      unit: "كيلو",
      sell: 10,
      buy: 8,
      qty: 3,
      min_qty: 1,
      note: "قديم",
      origin: "مصر",
    });
    now = "2026-03-02T10:00:00.000Z";
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["a blank name keeps the old one", { name: "  " }, { name: "أرز" }],
    ["a new name is trimmed", { name: " أرز بسمتي " }, { name: "أرز بسمتي" }],
    ["a null code clears it", { code: null }, { code: "" }],
    ["a null category clears it", { category: null }, { category: undefined }],
    ["a null unit becomes the default", { unit: null }, { unit: "قطعة" }],
    [
      "prices and the threshold",
      { sell: "11.5", buy: 9, min_qty: 0.25 },
      { sell: 11.5, buy: 9, min_qty: 0.25 },
    ],
    [
      "extra keys overlay the stored ones",
      { note: "جديد", shelf: "A3" },
      { note: "جديد", origin: "مصر", shelf: "A3" },
    ],
    [
      "keys it does not carry stay",
      { image_url: "x" },
      {
        code: "111",
        name: "أرز",
        category: "حبوب",
        unit: "كيلو",
        sell: 10,
        buy: 8,
        qty: 3,
        min_qty: 1,
      },
    ],
  ])("%s", async (_label, upd, expected) => {
    const product = await update("P1", upd);
    for (const [key, value] of Object.entries(expected)) expect(product[key]).toEqual(value);
  });

  it.each<[string, unknown, object[]]>([
    [
      "3 to 2.5 writes one adjustment of -500",
      2.5,
      [
        {
          delta_milli: -500,
          reason: "adjustment",
          invoice_id: null,
          line_id: null,
          created_by: "OWNER",
          created_at: "2026-03-02T10:00:00.000Z",
        },
      ],
    ],
    ["3 to 3 writes none", 3, []],
    ["3 to 10 writes one of +7000", "10", [{ delta_milli: 7000, reason: "adjustment" }]],
    ["3 to -1 writes one of -4000", -1, [{ delta_milli: -4000, reason: "adjustment" }]],
  ])("quantity %s", async (_label, qty, expected) => {
    const product = await update("P1", { qty });
    const adjustments = (await movements("P1")).slice(1);
    expect(adjustments).toHaveLength(expected.length);
    expected.forEach((row, i) => expect(adjustments[i]).toMatchObject(row));
    expect((await stored("P1")).qty_milli).toBe(
      3000 + adjustments.reduce((sum, row) => sum + (row.delta_milli as number), 0),
    );
    expect(product.qty).toBe(((await stored("P1")).qty_milli as number) / 1000);
  });

  it("updateProductQty is the same quantity change", async () => {
    const [product] = await act<ProductRecord[]>("updateProductQty", { id: "P1", qty: 2.5 });
    expect(product.qty).toBe(2.5);
    expect((await movements("P1")).map((row) => [row.reason, row.delta_milli])).toEqual([
      ["opening", 3000],
      ["adjustment", -500],
    ]);
  });

  it("ignores the quantity of a product that does not count stock, also when it stops counting in the same update", async () => {
    await insert({ id: "P2", name: "شاورما", track_stock: false });
    expect((await update("P2", { qty: 4 })).qty).toBe(0);
    expect(await update("P1", { qty: 9, track_stock: false })).toMatchObject({
      qty: 3,
      track_stock: false,
    });
    expect(await movements("P2")).toEqual([]);
    expect(await movements("P1")).toHaveLength(1);
  });

  it("counts from the stored quantity when a product starts counting in the same update", async () => {
    await insert({ id: "P2", name: "عصير", track_stock: false });
    expect(await update("P2", { qty: 4, track_stock: true })).toMatchObject({
      qty: 4,
      track_stock: true,
    });
    expect(await movements("P2")).toMatchObject([{ delta_milli: 4000, reason: "adjustment" }]);
  });

  it("leaves the cost of a product with a recipe to its recipe", async () => {
    // 0.1 kilo at 80.00 a kilo: the recipe costs 8.00, as P1 does now.
    await insert({ id: "M", name: "طحين", buy: 80 });
    await addRecipe("P1", ["M"]);
    await writeSetting(db, "shop", { exchange_rate: 15000 });
    const product = await update("P1", { buy: 99, dollar_buy: 2, sell: 20 });
    expect(product).toMatchObject({ buy: 8, sell: 20, has_recipe: true, dollar_buy: 2 });
  });

  it("audits the update as applied: dollar prices worked out, expiry checked, the recipe's cost left out", async () => {
    await addRecipe("P1", []);
    await writeSetting(db, "shop", { exchange_rate: 15000, price_rounding_step: 500 });
    await update("P1", { buy: 5, dollar_price: 1.1, expiry_date: "" });
    const [, audit] = await audits();
    expect(audit).toMatchObject({
      action: "product_update",
      entity: "product",
      entity_id: "P1",
      user_id: "OWNER",
    });
    expect(JSON.parse(audit.detail_json as string)).toEqual({
      dollar_price: 1.1,
      expiry_date: null,
      sell: 16500,
    });
  });

  it.each<[string, string, Record<string, unknown>, { code: string; message: string }]>([
    [
      "a missing product",
      "NOPE",
      { name: "x" },
      { code: "PRODUCT_NOT_FOUND", message: "الصنف غير موجود" },
    ],
    [
      "an impossible expiry day",
      "P1",
      { name: "جديد", qty: 1, expiry_date: "31/02/2026" },
      { code: "INVALID_DATE", message: "تاريخ انتهاء الصلاحية غير صحيح" },
    ],
  ])("refuses %s and changes nothing", async (_label, id, upd, expected) => {
    const before = await stored("P1");
    expect(await refusal("updateProduct", { id, upd })).toEqual(expected);
    expect(await stored("P1")).toEqual(before);
    expect(await movements("P1")).toHaveLength(1);
    expect(await audits()).toHaveLength(1);
  });
});

describe("mistyped and out-of-range numbers", () => {
  const price = { code: "INVALID_PRICE", message: "سعر غير صحيح" };
  const quantity = { code: "INVALID_QTY", message: "كمية غير صحيحة" };

  beforeEach(async () => {
    await insert({ id: "P1", name: "أرز", sell: 10, buy: 8, qty: 100_000, min_qty: 1 });
  });

  const refusesAndKeepsEveryRow = async (
    action: string,
    payload: unknown,
    expected: { code: string; message: string },
  ) => {
    const before = await databaseRows(db);
    expect(await refusal(action, payload)).toEqual(expected);
    expect(await databaseRows(db)).toEqual(before);
  };

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    ["a sale price that is no number", { sell: "abc" }, price],
    ["a negative sale price", { sell: -5 }, price],
    ["a negative cost", { buy: "-1" }, price],
    ["a cost beyond exact integers", { buy: 1e17 }, price],
    ["a dollar price that is no number", { dollar_price: "abc" }, price],
    ["a quantity that is no number", { qty: "abc" }, quantity],
    ["a threshold that is no number", { min_qty: "abc" }, quantity],
  ])(
    "insertProduct refuses %s and leaves every row as it was",
    async (_label, fields, expected) => {
      await refusesAndKeepsEveryRow(
        "insertProduct",
        { id: "P2", name: "سكر", sell: 5, ...fields },
        expected,
      );
    },
  );

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    ["a sale price that is no number", { sell: "abc" }, price],
    ["a negative sale price", { sell: -5 }, price],
    ["a negative dollar cost", { dollar_buy: -2 }, price],
    ["a quantity that is no number", { qty: "abc" }, quantity],
    ["an empty quantity", { qty: "" }, quantity],
    ["a null quantity", { qty: null }, quantity],
    ["a quantity beyond exact integers", { qty: 1e13 }, quantity],
    ["a threshold that is no number", { min_qty: "abc" }, quantity],
  ])("updateProduct refuses %s and leaves every row as it was", async (_label, upd, expected) => {
    await refusesAndKeepsEveryRow("updateProduct", { id: "P1", upd }, expected);
  });

  it.each<[string, unknown]>([
    ["no number", "abc"],
    ["empty", ""],
    ["missing", undefined],
    ["Infinity", "Infinity"],
  ])(
    "updateProductQty refuses a quantity that is %s and leaves every row as it was",
    async (_label, qty) => {
      await refusesAndKeepsEveryRow("updateProductQty", { id: "P1", qty }, quantity);
    },
  );

  it("reads prices and quantities typed with Arabic digits, and blank prices as none", async () => {
    expect(
      await insert({ id: "P2", name: "سكر", sell: "١٢٫٥", buy: "", qty: "٣", min_qty: null }),
    ).toMatchObject({ sell: 12.5, buy: 0, qty: 3, min_qty: 0 });
  });
});

describe("setTrackStock", () => {
  beforeEach(async () => {
    await insert({ id: "A", name: "فلافل", qty: 2 });
    await insert({ id: "B", name: "حمص", qty: 0 });
  });

  it("turns counting off for every id, leaving the quantities", async () => {
    expect(await act("setTrackStock", { ids: ["A", "B"], track_stock: false })).toEqual({
      count: 2,
    });
    const products = await act<ProductRecord[]>("getProducts");
    expect(products.map((p) => [p.id, p.track_stock, p.qty])).toEqual([
      ["A", false, 2],
      ["B", false, 0],
    ]);
    expect(await act("setTrackStock", { ids: ["A"], track_stock: "no" })).toEqual({ count: 1 });
    expect((await stored("A")).track_stock).toBe(1);
  });

  it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
    ["no ids", { track_stock: false }, { code: "INVALID", message: "لم يُختر أي صنف" }],
    [
      "an empty list",
      { ids: [], track_stock: false },
      { code: "INVALID", message: "لم يُختر أي صنف" },
    ],
    [
      "a missing id after a good one",
      { ids: ["A", "GONE"], track_stock: false },
      { code: "PRODUCT_NOT_FOUND", message: "الصنف غير موجود" },
    ],
  ])("refuses %s and changes nothing", async (_label, payload, expected) => {
    expect(await refusal("setTrackStock", payload)).toEqual(expected);
    expect((await stored("A")).track_stock).toBe(1);
    expect(await audits()).toHaveLength(2);
  });
});

describe("deleteProduct", () => {
  it("archives: the product leaves the list, keeps its invoice lines and movements, and refuses every update", async () => {
    await insert({ id: "P1", name: "زيت", sell: 20, qty: 5 });
    await insert({ id: "P2", name: "ملح" });
    await insertInvoice(db, {
      id: "INV-1001-AAA",
      number: 1001,
      created_at: now,
      lines: [{ product_id: "P1", name: "زيت", qty_milli: 1000, unit_price_minor: 2000 }],
    });

    expect(await act("deleteProduct", { id: "P1" })).toBeNull();
    expect((await act<ProductRecord[]>("getProducts")).map((p) => p.id)).toEqual(["P2"]);
    expect(await stored("P1")).toMatchObject({ archived: 1, qty_milli: 5000 });
    expect(await db.all("SELECT product_id FROM invoice_lines")).toEqual([{ product_id: "P1" }]);
    expect(await movements("P1")).toHaveLength(1);
    expect((await audits()).at(-1)).toEqual({
      action: "product_archive",
      entity: "product",
      entity_id: "P1",
      user_id: "OWNER",
      detail_json: "{}",
    });

    const notFound = { code: "PRODUCT_NOT_FOUND", message: "الصنف غير موجود" };
    expect(await refusal("updateProduct", { id: "P1", upd: { name: "x" } })).toEqual(notFound);
    expect(await refusal("updateProductQty", { id: "P1", qty: 1 })).toEqual(notFound);
    expect(await refusal("setTrackStock", { ids: ["P1"], track_stock: false })).toEqual(notFound);
    expect(await refusal("deleteProduct", { id: "P1" })).toEqual(notFound);
    expect(await refusal("deleteProduct", { id: "NOPE" })).toEqual(notFound);
  });

  it("refuses a raw material that active dishes use, naming them, and archives it once they are gone", async () => {
    await insert({ id: "M", name: "طحين", raw_material: true });
    await insert({ id: "D1", name: "فطيرة جبنة" });
    await insert({ id: "D2", name: "منقوشة" });
    await insert({ id: "D3", name: "كعكة قديمة" });
    await addRecipe("D1", ["M"]);
    await addRecipe("D2", ["M"]);
    await addRecipe("D3", ["M"]);
    await act("deleteProduct", { id: "D3" });

    expect(await refusal("deleteProduct", { id: "M" })).toEqual({
      code: "IN_RECIPE",
      message: "«طحين» يدخل في وصفة: فطيرة جبنة، منقوشة. احذفه من هذه الوصفات أولًا.",
    });
    expect((await stored("M")).archived).toBe(0);

    await act("deleteProduct", { id: "D1" });
    await act("deleteProduct", { id: "D2" });
    expect(await act("deleteProduct", { id: "M" })).toBeNull();
    expect((await stored("M")).archived).toBe(1);
  });
});

describe("getProducts", () => {
  it("lists by creation time, then insertion order, and marks products with a recipe", async () => {
    await insert({ id: "LATE", name: "ج", created_at: "2026-02-03T00:00:00.000Z" });
    await insert({ id: "B", name: "ب", created_at: "2026-02-01T00:00:00.000Z" });
    await insert({ id: "A", name: "أ", created_at: "2026-02-01T00:00:00.000Z" });
    await addRecipe("A", ["B"]);
    const products = await act<ProductRecord[]>("getProducts");
    expect(products.map((p) => [p.id, p.has_recipe])).toEqual([
      ["B", false],
      ["A", true],
      ["LATE", false],
    ]);
  });
});

describe("product codes", () => {
  it("gives internal codes that no product carries yet", async () => {
    await insert({ id: "P1", name: "قلم", code: "210000010019" });
    expect(await act("newProductCode")).toEqual({ code: "210000010026" });
  });

  it("assigns codes to products without one, raw materials excepted, and audits them", async () => {
    await insert({ id: "A", name: "دفتر" });
    await insert({ id: "B", name: "ممحاة", code: "5555" });
    await insert({ id: "M", name: "ورق", raw_material: true });
    expect(await act("assignProductCodes", {})).toEqual([
      { id: "A", name: "دفتر", code: "210000010019", old_code: null },
    ]);
    expect((await act<ProductRecord[]>("getProducts")).map((p) => p.code)).toEqual([
      "210000010019",
      "5555",
      "",
    ]);
    expect((await audits()).at(-1)).toMatchObject({ action: "product_codes", entity_id: "A" });
  });
});

describe("who may change the catalogue", () => {
  it("serves a cashier the products and refuses every change of them", async () => {
    const test = await startSetUpBackend();
    await test.call("db", { action: "insertProduct", payload: { id: "P1", name: "ماء", sell: 1 } });
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });

    expect(await test.call("db", { action: "getProducts" })).toMatchObject([
      { id: "P1", name: "ماء" },
    ]);
    const ownerOnly = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };
    for (const [action, payload] of [
      ["insertProduct", { name: "x" }],
      ["updateProduct", { id: "P1", upd: { sell: 0 } }],
      ["updateProductQty", { id: "P1", qty: 0 }],
      ["setTrackStock", { ids: ["P1"], track_stock: false }],
      ["deleteProduct", { id: "P1" }],
      ["newProductCode", {}],
      ["assignProductCodes", {}],
    ] as const) {
      expect(await test.invoke("db", { action, payload })).toEqual(ownerOnly);
    }
    expect(await test.query("SELECT price_minor, archived FROM products")).toEqual([
      { price_minor: 100, archived: 0 },
    ]);
  });
});

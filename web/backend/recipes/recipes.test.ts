import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { writeSetting } from "../shop/settingsStore";
import type { ProductRecord } from "../products/productRecords";

const driver = useHostDriver();
let db: DbHandle;
const NOW = "2026-03-01T09:00:00.000Z";
const act = <T = unknown>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => NOW }) as Promise<T>;

const refusal = (action: string, payload: unknown) => refusalOf(act(action, payload), action);

const insert = (product: Record<string, unknown>) => act<ProductRecord[]>("insertProduct", product);
const costOf = async (id: string) =>
  (await db.all<{ cost_minor: number }>("SELECT cost_minor FROM products WHERE id = ?", [id]))[0]
    .cost_minor;
const auditsOf = async (action: string) =>
  (
    await db.all<{ entity: string; entity_id: string; detail_json: string }>(
      "SELECT entity, entity_id, detail_json FROM audit_log WHERE action = ? ORDER BY id",
      [action],
    )
  ).map((row) => ({
    entity: row.entity,
    entity_id: row.entity_id,
    detail: JSON.parse(row.detail_json),
  }));

interface SaveAnswer {
  cost: number;
  sell: number;
  changes: { id: string; name: string; old_cost: number; new_cost: number }[];
}
const save = (payload: Record<string, unknown>) => act<SaveAnswer>("saveRecipe", payload);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  // Garlic 150.00 a kilo, oil 300.00 a litre, bread 25.00 a loaf.
  await insert({ id: "GARLIC", name: "ثوم", unit: "كيلو", buy: 150, raw_material: true });
  await insert({ id: "OIL", name: "زيت", unit: "لتر", buy: 300, raw_material: true });
  await insert({ id: "BREAD", name: "خبز", buy: 25, raw_material: true });
  await insert({ id: "SAUCE", name: "صلصة ثوم", unit: "لتر", track_stock: false });
  await insert({ id: "DISH", name: "شاورما", sell: 120, track_stock: false });
});

describe("cost roll-up", () => {
  it("costs a dish through the sauce recipe inside it, and follows an ingredient's new price through both levels", async () => {
    // 2 kilos of garlic and 1 litre of oil make 4 litres of sauce: 600.00 ÷ 4 = 150.00 a litre.
    expect(
      await save({
        product_id: "SAUCE",
        yield: 4,
        lines: [
          { ingredient_id: "GARLIC", qty: 2 },
          { ingredient_id: "OIL", qty: 1 },
        ],
      }),
    ).toEqual({ cost: 150, sell: 0, changes: [] });
    // 0.1 litre of sauce and one loaf: 15.00 + 25.00.
    expect(
      await save({
        product_id: "DISH",
        lines: [
          { ingredient_id: "SAUCE", qty: "0.1" },
          { ingredient_id: "BREAD", qty: 1 },
        ],
      }),
    ).toEqual({ cost: 40, sell: 120, changes: [] });

    // Garlic to 250.00: the sauce becomes 200.00 a litre, the dish 45.00.
    const answer = await act<{ product: ProductRecord; changes: SaveAnswer["changes"] }>(
      "updateIngredientPrice",
      { id: "GARLIC", buy: 250 },
    );
    expect(answer.product).toMatchObject({ id: "GARLIC", buy: 250 });
    expect(answer.changes).toEqual([
      { id: "SAUCE", name: "صلصة ثوم", old_cost: 150, new_cost: 200 },
      { id: "DISH", name: "شاورما", old_cost: 40, new_cost: 45 },
    ]);
    expect([await costOf("SAUCE"), await costOf("DISH")]).toEqual([20_000, 4500]);
    expect(await auditsOf("recipe_costs")).toEqual([
      {
        entity: "shop",
        entity_id: "local",
        detail: {
          reason: "تغيّر سعر ثوم: صلصة ثوم، شاورما",
          changes: [
            { id: "SAUCE", old_cost_minor: 15_000, new_cost_minor: 20_000 },
            { id: "DISH", old_cost_minor: 4000, new_cost_minor: 4500 },
          ],
        },
      },
    ]);
  });

  it("moves the dishes above a sauce when the sauce recipe changes, and says so", async () => {
    await save({ product_id: "SAUCE", lines: [{ ingredient_id: "GARLIC", qty: 1 }] });
    await save({ product_id: "DISH", lines: [{ ingredient_id: "SAUCE", qty: 0.5 }] });
    expect(await costOf("DISH")).toBe(7500);

    const answer = await save({ product_id: "SAUCE", lines: [{ ingredient_id: "OIL", qty: 1 }] });
    expect(answer).toEqual({
      cost: 300,
      sell: 0,
      changes: [{ id: "DISH", name: "شاورما", old_cost: 75, new_cost: 150 }],
    });
    expect((await auditsOf("recipe_costs")).map((row) => row.detail.reason)).toEqual([
      "بعد تعديل وصفة صلصة ثوم: شاورما",
    ]);
  });

  it("a product's own update follows its recipe: the cost sent with it is ignored", async () => {
    await save({ product_id: "DISH", lines: [{ ingredient_id: "BREAD", qty: 2 }] });
    const [dish] = await act<ProductRecord[]>("updateProduct", {
      id: "DISH",
      upd: { buy: 1, name: "شاورما عربي" },
    });
    expect(dish.buy).toBe(50);
  });

  it("keeps counting an archived ingredient at its last cost, and refuses new saves naming it", async () => {
    await save({ product_id: "DISH", lines: [{ ingredient_id: "BREAD", qty: 2 }] });
    await act("deleteRecipe", { product_id: "DISH" });
    await act("deleteProduct", { id: "BREAD" });
    await save({ product_id: "SAUCE", lines: [{ ingredient_id: "OIL", qty: 1 }] });
    await db.run(
      "INSERT INTO recipes (product_id, updated_by, updated_at) VALUES ('DISH', 'OWNER', ?)",
      [NOW],
    );
    await db.run(
      "INSERT INTO recipe_lines (product_id, position, ingredient_id, qty_milli) VALUES ('DISH', 0, 'BREAD', 2000)",
    );
    await act("updateIngredientPrice", { id: "OIL", buy: 310 });
    expect(await costOf("DISH")).toBe(5000);
    expect(
      await refusal("saveRecipe", {
        product_id: "DISH",
        lines: [{ ingredient_id: "BREAD", qty: 1 }],
      }),
    ).toEqual({ code: "PRODUCT_NOT_FOUND", message: "أحد مكوّنات الوصفة غير موجود أو محذوف" });
  });
});

describe("saveRecipe", () => {
  it("stores the recipe in stored units, audits before and after, and getRecipes answers it in units", async () => {
    await save({
      product_id: "DISH",
      yield: "",
      target_markup_pct: "",
      lines: [{ ingredient_id: "BREAD", qty: 1 }],
    });
    const answer = await save({
      product_id: "DISH",
      yield: "2",
      target_markup_pct: "150",
      sell: "130.5",
      lines: [
        { ingredient_id: "BREAD", qty: "0.25" },
        { ingredient_id: "OIL", qty: 0.0125 },
      ],
    });
    // (250 × 2500 + 12.5 → 13 × 30,000) ÷ 2000 = (625,000 + 390,000) ÷ 2000 = 507.5 → 508.
    expect(answer).toEqual({ cost: 5.08, sell: 130.5, changes: [] });
    expect(await db.all("SELECT price_minor, cost_minor FROM products WHERE id = 'DISH'")).toEqual([
      { price_minor: 13_050, cost_minor: 508 },
    ]);

    const saves = await auditsOf("recipe_save");
    expect(saves[1]).toEqual({
      entity: "product",
      entity_id: "DISH",
      detail: {
        amount_minor: 508,
        old_cost_minor: 2500,
        old_price_minor: 12_000,
        price_minor: 13_050,
        before: {
          yield_milli: 1000,
          target_markup_pct: null,
          lines: [{ ingredient_id: "BREAD", qty_milli: 1000 }],
        },
        after: {
          yield_milli: 2000,
          target_markup_pct: 150,
          lines: [
            { ingredient_id: "BREAD", qty_milli: 250 },
            { ingredient_id: "OIL", qty_milli: 13 },
          ],
        },
      },
    });
    expect(saves[0].detail.before).toBeNull();

    await save({ product_id: "SAUCE", lines: [{ ingredient_id: "GARLIC", qty: 1 }] });
    // By product name: شاورما before صلصة ثوم.
    expect(await act("getRecipes")).toEqual([
      {
        product_id: "DISH",
        yield: 2,
        target_markup_pct: 150,
        updated_at: NOW,
        lines: [
          { ingredient_id: "BREAD", qty: 0.25 },
          { ingredient_id: "OIL", qty: 0.013 },
        ],
      },
      {
        product_id: "SAUCE",
        yield: 1,
        target_markup_pct: null,
        updated_at: NOW,
        lines: [{ ingredient_id: "GARLIC", qty: 1 }],
      },
    ]);
    expect(
      (await act<ProductRecord[]>("getProducts")).filter((p) => p.has_recipe).map((p) => p.id),
    ).toEqual(["SAUCE", "DISH"]);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    [
      "no lines",
      { lines: [] },
      "EMPTY_RECIPE",
      "أضف مكوّنًا واحدًا على الأقل. لإزالة الوصفة استخدم زر الإزالة.",
    ],
    [
      "lines that are not a list",
      { lines: "BREAD" },
      "EMPTY_RECIPE",
      "أضف مكوّنًا واحدًا على الأقل. لإزالة الوصفة استخدم زر الإزالة.",
    ],
    [
      "61 lines",
      { lines: Array(61).fill({ ingredient_id: "BREAD", qty: 1 }) },
      "INVALID",
      "الوصفة طويلة جدًا (الحد 60 مكوّنًا)",
    ],
    ["a yield of 0", { yield: 0 }, "INVALID_YIELD", "اكتب كمية صحيحة لما تكفيه الوصفة"],
    [
      "a yield that is not a number",
      { yield: "كثير" },
      "INVALID_YIELD",
      "اكتب كمية صحيحة لما تكفيه الوصفة",
    ],
    [
      "a yield above a million units",
      { yield: 1_000_001 },
      "INVALID_YIELD",
      "اكتب كمية صحيحة لما تكفيه الوصفة",
    ],
    [
      "a markup of 10001",
      { target_markup_pct: 10_001 },
      "INVALID",
      "نسبة الربح المطلوبة غير صحيحة",
    ],
    [
      "a fractional markup",
      { target_markup_pct: 12.5 },
      "INVALID",
      "نسبة الربح المطلوبة غير صحيحة",
    ],
    [
      "a markup that is not a number",
      { target_markup_pct: "abc" },
      "INVALID",
      "نسبة الربح المطلوبة غير صحيحة",
    ],
    ["a price that is not a number", { sell: "غالي" }, "INVALID_PRICE", "سعر البيع غير صحيح"],
    ["a negative price", { sell: -1 }, "INVALID_PRICE", "سعر البيع غير صحيح"],
    ["a missing product", { product_id: "NOPE" }, "PRODUCT_NOT_FOUND", "الصنف غير موجود"],
    [
      "a quantity that is not a number",
      { lines: [{ ingredient_id: "BREAD", qty: "x" }] },
      "INVALID_QTY",
      "كمية غير صحيحة في الوصفة",
    ],
    [
      "a quantity of 0",
      { lines: [{ ingredient_id: "BREAD", qty: 0 }] },
      "INVALID_QTY",
      "كمية غير صحيحة في الوصفة",
    ],
    [
      "a line without a quantity",
      { lines: [{ ingredient_id: "BREAD" }] },
      "INVALID_QTY",
      "كمية غير صحيحة في الوصفة",
    ],
    [
      "a missing ingredient",
      {
        lines: [
          { ingredient_id: "BREAD", qty: 1 },
          { ingredient_id: "NOPE", qty: 1 },
        ],
      },
      "PRODUCT_NOT_FOUND",
      "أحد مكوّنات الوصفة غير موجود أو محذوف",
    ],
    [
      "a missing ingredient before a bad quantity",
      {
        lines: [
          { ingredient_id: "NOPE", qty: 1 },
          { ingredient_id: "BREAD", qty: 0 },
        ],
      },
      "PRODUCT_NOT_FOUND",
      "أحد مكوّنات الوصفة غير موجود أو محذوف",
    ],
  ])("refuses %s and writes nothing", async (_label, fields, code, message) => {
    const payload = { product_id: "DISH", lines: [{ ingredient_id: "BREAD", qty: 1 }], ...fields };
    expect(await refusal("saveRecipe", payload)).toEqual({ code, message });
    expect(await db.all("SELECT product_id FROM recipes")).toEqual([]);
    expect(await db.all("SELECT price_minor, cost_minor FROM products WHERE id = 'DISH'")).toEqual([
      { price_minor: 12_000, cost_minor: 0 },
    ]);
    expect(await auditsOf("recipe_save")).toEqual([]);
  });

  it("accepts 60 lines", async () => {
    const answer = await save({
      product_id: "DISH",
      lines: Array(60).fill({ ingredient_id: "BREAD", qty: 1 }),
    });
    expect(answer.cost).toBe(1500);
  });

  it.each<[string, string, Record<string, unknown>, string]>([
    [
      "a recipe using itself",
      "DISH",
      { lines: [{ ingredient_id: "DISH", qty: 1 }] },
      "«شاورما» لا يدخل في وصفة نفسه",
    ],
    [
      "a sauce saved with the dish that uses it",
      "SAUCE",
      {
        lines: [
          { ingredient_id: "GARLIC", qty: 1 },
          { ingredient_id: "DISH", qty: 1 },
        ],
      },
      "لا يمكن: الوصفة تدور على نفسها (صلصة ثوم ← شاورما ← صلصة ثوم). الصنف لا يدخل في وصفة نفسه.",
    ],
  ])(
    "refuses %s and keeps the recipes as they were",
    async (_label, productId, fields, message) => {
      await save({ product_id: "SAUCE", lines: [{ ingredient_id: "OIL", qty: 1 }] });
      await save({ product_id: "DISH", lines: [{ ingredient_id: "SAUCE", qty: 1 }] });
      expect(await refusal("saveRecipe", { product_id: productId, ...fields })).toEqual({
        code: "RECIPE_CYCLE",
        message,
      });
      expect(
        await db.all("SELECT product_id, ingredient_id FROM recipe_lines ORDER BY product_id"),
      ).toEqual([
        { product_id: "DISH", ingredient_id: "SAUCE" },
        { product_id: "SAUCE", ingredient_id: "OIL" },
      ]);
    },
  );

  it("refuses a new price for a dollar-priced dish, and accepts the price it already has", async () => {
    await writeSetting(db, "shop", { exchange_rate: 15_000, price_rounding_step: 500 });
    await insert({ id: "BURGER", name: "برغر", dollar_price: 2 });
    const lines = [{ ingredient_id: "BREAD", qty: 1 }];
    expect(await refusal("saveRecipe", { product_id: "BURGER", lines, sell: 31_000 })).toEqual({
      code: "DOLLAR_PRICED",
      message: "سعر هذا الصنف بالدولار ويُحسب من سعر الصرف. غيّره من صفحة الأصناف.",
    });
    expect(await db.all("SELECT product_id FROM recipes")).toEqual([]);
    expect(await save({ product_id: "BURGER", lines, sell: 30_000 })).toEqual({
      cost: 25,
      sell: 30_000,
      changes: [],
    });
  });
});

describe("deleteRecipe", () => {
  it("removes the recipe, leaves the product its last cost, and audits what was removed", async () => {
    await save({ product_id: "DISH", lines: [{ ingredient_id: "BREAD", qty: 2 }] });
    expect(await act("deleteRecipe", { product_id: "DISH" })).toBeNull();
    expect(
      await db.all("SELECT product_id FROM recipe_lines UNION ALL SELECT product_id FROM recipes"),
    ).toEqual([]);
    await act("updateIngredientPrice", { id: "BREAD", buy: 30 });
    expect(await costOf("DISH")).toBe(5000);
    expect(await auditsOf("recipe_delete")).toEqual([
      {
        entity: "product",
        entity_id: "DISH",
        detail: {
          amount_minor: 5000,
          before: {
            yield_milli: 1000,
            target_markup_pct: null,
            lines: [{ ingredient_id: "BREAD", qty_milli: 2000 }],
          },
        },
      },
    ]);
    expect(await refusal("deleteRecipe", { product_id: "DISH" })).toEqual({
      code: "NOT_FOUND",
      message: "لا وصفة لهذا الصنف",
    });
  });
});

describe("updateIngredientPrice", () => {
  it("takes a dollar price at the shop's rate and clears it again for a pound price", async () => {
    await writeSetting(db, "shop", { exchange_rate: 14_550 });
    await save({ product_id: "DISH", lines: [{ ingredient_id: "OIL", qty: 0.5 }] });
    const byDollar = await act<{ product: ProductRecord; changes: SaveAnswer["changes"] }>(
      "updateIngredientPrice",
      { id: "OIL", dollar_buy: "2" },
    );
    expect(byDollar.product).toMatchObject({ buy: 29_100, dollar_buy: 2 });
    expect(byDollar.changes).toEqual([
      { id: "DISH", name: "شاورما", old_cost: 150, new_cost: 14_550 },
    ]);
    const byPound = await act<{ product: ProductRecord }>("updateIngredientPrice", {
      id: "OIL",
      buy: 310,
    });
    expect(byPound.product).toMatchObject({ buy: 310, dollar_buy: 0 });
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    [
      "a product with a recipe",
      { id: "SAUCE", buy: 10 },
      "HAS_RECIPE",
      "كلفة «صلصة ثوم» محسوبة من وصفته. عدّل الوصفة بدل السعر.",
    ],
    ["a missing product", { id: "NOPE", buy: 10 }, "PRODUCT_NOT_FOUND", "الصنف غير موجود"],
    ["no price", { id: "OIL" }, "INVALID_PRICE", "اكتب سعر الشراء"],
    ["a price of 0", { id: "OIL", buy: 0 }, "INVALID_PRICE", "اكتب سعر الشراء"],
    [
      "a price that is not a number",
      { id: "OIL", buy: "رخيص" },
      "INVALID_PRICE",
      "اكتب سعر الشراء",
    ],
    [
      "a dollar price that is not a number beside a good pound price",
      { id: "OIL", buy: 10, dollar_buy: "abc" },
      "INVALID_PRICE",
      "اكتب سعر الشراء",
    ],
    [
      "a dollar price without a rate",
      { id: "OIL", dollar_buy: 2 },
      "NO_RATE",
      "اضبط سعر الصرف من الإعدادات أولًا، ليُحسب السعر بالليرة.",
    ],
  ])("refuses %s and changes nothing", async (_label, payload, code, message) => {
    await save({ product_id: "SAUCE", lines: [{ ingredient_id: "OIL", qty: 1 }] });
    await writeSetting(db, "shop", { exchange_rate: 1 });
    expect(await refusal("updateIngredientPrice", payload)).toEqual({ code, message });
    expect(await db.all("SELECT cost_minor, extra_json FROM products WHERE id = 'OIL'")).toEqual([
      { cost_minor: 30_000, extra_json: '{"raw_material":true}' },
    ]);
  });
});

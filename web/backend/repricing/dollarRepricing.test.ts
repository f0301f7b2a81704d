import { beforeEach, describe, expect, it } from "vitest";
import { createDbHandle } from "../../storage/dbHandle";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { recordCalls } from "../../test/recordCalls";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { readSetting } from "../shop/settingsStore";
import type { ProductRecord } from "../products/productRecords";
import { startSetUpBackend } from "../testing/backendHarness";

const driver = useHostDriver();
let db: DbHandle;
let recorder: ReturnType<typeof recordCalls>;
const NOW = "2026-03-01T09:00:00.000Z";
const act = <T = unknown>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => NOW }) as Promise<T>;

type SavedShop = Record<string, unknown> & { repriced: number; recipe_costs: number };
const upsertShop = async (payload: Record<string, unknown>) =>
  (await act<[SavedShop]>("upsertShop", payload))[0];
const insert = (product: Record<string, unknown>) => act("insertProduct", product);
const productsById = async () =>
  new Map((await act<ProductRecord[]>("getProducts")).map((p) => [p.id, p]));
const auditsOf = async (action: string) =>
  (
    await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = ? ORDER BY id",
      [action],
    )
  ).map((row) => JSON.parse(row.detail_json));
const priceWrites = () => recorder.statements().filter((sql) => /^\s*UPDATE products/.test(sql));

beforeEach(async () => {
  await openMigratedDatabase(driver);
  recorder = recordCalls(driver.invoke);
  db = createDbHandle(recorder.invoke);
});

describe("repricing through upsertShop", () => {
  it.each<[number, number, number, number]>([
    // rate, step (pounds), dollar price, pound price
    [14_550, 500, 5, 73_000],
    [14_550, 1000, 5, 73_000],
    [14_550, 250, 5, 72_750],
    [14_550, 100, 5, 72_800],
    [14_550, 0, 5, 72_750],
    [14_550, 500, 0.01, 500],
    [15_000, 500, 2, 30_000],
    [15_000, 500, 1.03, 15_500],
    [15_000, 500, 1.01, 15_000],
  ])(
    "at %i with a step of %i, %s dollars sell at %i pounds",
    async (rate, step, dollars, pounds) => {
      await insert({ id: "USD", name: "شاحن", sell: 1000, dollar_price: dollars });
      await insert({ id: "SYP", name: "كيس", sell: 1000 });
      const saved = await upsertShop({ exchange_rate: rate, price_rounding_step: step });
      expect(saved).toMatchObject({
        exchange_rate: rate,
        price_rounding_step: step,
        repriced: 1,
        recipe_costs: 0,
      });
      const products = await productsById();
      expect(products.get("USD")).toMatchObject({ sell: pounds, dollar_price: dollars });
      expect(products.get("SYP")?.sell).toBe(1000);
    },
  );

  it("writes every repriced product in one statement and audits the count", async () => {
    for (let n = 1; n <= 40; n++)
      await insert({ id: `P${n}`, name: `صنف ${n}`, dollar_price: n, dollar_buy: n / 2 });
    recorder.calls.length = 0;
    expect(await upsertShop({ exchange_rate: 14_550, price_rounding_step: 500 })).toMatchObject({
      repriced: 40,
    });
    expect(priceWrites()).toHaveLength(1);
    expect((await productsById()).get("P7")).toMatchObject({ sell: 102_000, buy: 50_925 });
    expect(await auditsOf("reprice_dollar")).toEqual([{ rate: 14_550, step: 500, count: 40 }]);
  });

  it("reprices on a new step alone, and nothing when the rate and step are saved again", async () => {
    await insert({ id: "USD", name: "شاحن", dollar_price: 5 });
    await upsertShop({ exchange_rate: 14_550, price_rounding_step: 0 });
    expect(
      await upsertShop({ name: "محل", exchange_rate: "14550", price_rounding_step: 500 }),
    ).toMatchObject({ repriced: 1 });
    expect(await upsertShop({ exchange_rate: 14_550, price_rounding_step: 500 })).toMatchObject({
      repriced: 0,
      recipe_costs: 0,
    });
    expect(await auditsOf("reprice_dollar")).toHaveLength(2);
    expect((await productsById()).get("USD")?.sell).toBe(73_000);
  });

  it("saves a rate of 1 without repricing", async () => {
    await insert({ id: "USD", name: "شاحن", sell: 1000, dollar_price: 5 });
    expect(await upsertShop({ exchange_rate: 1 })).toMatchObject({
      exchange_rate: 1,
      repriced: 0,
      recipe_costs: 0,
    });
    expect((await productsById()).get("USD")?.sell).toBe(1000);
    expect(await auditsOf("reprice_dollar")).toEqual([]);
  });

  it("moves a dish's cost with its dollar-costed ingredient and keeps the dish's own prices", async () => {
    await insert({
      id: "CHEESE",
      name: "جبنة",
      unit: "كيلو",
      dollar_buy: 2,
      buy: 28_000,
      raw_material: true,
    });
    // The dish's own dollar cost does not count: its cost is its recipe's.
    await insert({ id: "PIZZA", name: "بيتزا", sell: 50_000, dollar_buy: 9 });
    await act("saveRecipe", {
      product_id: "PIZZA",
      lines: [{ ingredient_id: "CHEESE", qty: 0.25 }],
    });
    expect((await productsById()).get("PIZZA")?.buy).toBe(7000);

    expect(
      await act("previewDollarRepricing", { exchange_rate: 15_000, price_rounding_step: 500 }),
    ).toEqual([
      {
        id: "CHEESE",
        name: "جبنة",
        dollar_price: 0,
        old_sell: 0,
        new_sell: 0,
        old_buy: 28_000,
        new_buy: 30_000,
        recipe_cost: false,
      },
      {
        id: "PIZZA",
        name: "بيتزا",
        dollar_price: 0,
        old_sell: 50_000,
        new_sell: 50_000,
        old_buy: 7000,
        new_buy: 7500,
        recipe_cost: true,
      },
    ]);
    expect((await productsById()).get("CHEESE")?.buy).toBe(28_000);

    expect(await upsertShop({ exchange_rate: 15_000, price_rounding_step: 500 })).toMatchObject({
      repriced: 1,
      recipe_costs: 1,
    });
    const products = await productsById();
    expect(products.get("CHEESE")?.buy).toBe(30_000);
    expect(products.get("PIZZA")).toMatchObject({ sell: 50_000, buy: 7500 });
    expect(await auditsOf("recipe_costs")).toEqual([
      {
        reason: "سعر صرف جديد: بيتزا",
        changes: [{ id: "PIZZA", old_cost_minor: 700_000, new_cost_minor: 750_000 }],
      },
    ]);
  });

  it("keeps the old rate and prices when the recipe costs cannot be computed", async () => {
    await insert({ id: "USD", name: "شاحن", sell: 1000, dollar_price: 5 });
    await insert({ id: "A", name: "عجينة" });
    await insert({ id: "B", name: "خبز" });
    // Two recipes using each other, as only an outside write could leave them.
    for (const [product, ingredient] of [
      ["A", "B"],
      ["B", "A"],
    ]) {
      await db.run(
        "INSERT INTO recipes (product_id, updated_by, updated_at) VALUES (?, 'OWNER', ?)",
        [product, NOW],
      );
      await db.run(
        "INSERT INTO recipe_lines (product_id, position, ingredient_id, qty_milli) VALUES (?, 0, ?, 1000)",
        [product, ingredient],
      );
    }
    await expect(upsertShop({ exchange_rate: 14_550 })).rejects.toMatchObject({
      code: "RECIPE_CYCLE",
      message: "الصنف «عجينة» داخل وصفة نفسه",
    });
    expect(await readSetting(db, "shop")).toBeNull();
    expect((await productsById()).get("USD")?.sell).toBe(1000);
  });
});

describe("previewDollarRepricing", () => {
  it.each([1, 0, "abc", -15_000])("refuses a rate of %s", async (rate) => {
    await expect(
      act("previewDollarRepricing", { exchange_rate: rate, price_rounding_step: 500 }),
    ).rejects.toMatchObject({
      code: "INVALID",
      message: "اكتب سعر صرف صحيحًا",
    });
  });

  it("refuses a rounding step that is no number", async () => {
    await expect(
      act("previewDollarRepricing", { exchange_rate: 15_000, price_rounding_step: "abc" }),
    ).rejects.toMatchObject({
      code: "INVALID",
      message: "خطوة التقريب غير صحيحة",
    });
  });
});

describe("who may price and cost", () => {
  it("refuses a cashier the repricing preview and every recipe action", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
    for (const [action, payload] of [
      ["previewDollarRepricing", { exchange_rate: 15_000 }],
      ["getRecipes", {}],
      ["saveRecipe", { product_id: "P", lines: [] }],
      ["deleteRecipe", { product_id: "P" }],
      ["updateIngredientPrice", { id: "P", buy: 1 }],
    ] as const) {
      expect(await test.invoke("db", { action, payload })).toEqual({
        ok: false,
        code: "FORBIDDEN",
        message: "هذه العملية لصاحب المحل فقط",
      });
    }
  });
});

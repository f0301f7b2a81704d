import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import { actor, countRows, failingOn, IMPORT_NOW } from "../testing/importTesting";
import { importProductRows } from "./productImport";

const driver = useHostDriver();
let db: DbHandle;
const act = actor(() => db);

interface Answer {
  added: number;
  updated: number;
  skipped: number;
  invalid: { index: number; reason: string }[];
}
const importProducts = (items: unknown, more: Record<string, unknown> = {}) =>
  act<Answer>("importProducts", { items, source: "catalogue.xlsx", ...more });

interface Stored {
  [column: string]: unknown;
  id: string;
  code: string | null;
  name: string;
  unit: string;
  category: string | null;
  price_minor: number;
  cost_minor: number;
  qty_milli: number;
  track_stock: number;
}
const products = () =>
  db.all<Stored>(
    "SELECT id, code, name, unit, category, price_minor, cost_minor, qty_milli, track_stock FROM products ORDER BY rowid",
  );
const byName = async (name: string) => (await products()).find((row) => row.name === name)!;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

describe("importProducts", () => {
  it("adds new products with their opening stock in a shop, and one audit row", async () => {
    expect(
      await importProducts([
        {
          name: " سكر ",
          code: "1001",
          sell: 12500,
          buy: "11000",
          qty: 40,
          unit: "كيلو",
          category: "غذائية",
        },
        { name: "ملح", sell: null, buy: "", qty: 0, unit: "", category: " " },
      ]),
    ).toEqual({ added: 2, updated: 0, skipped: 0, invalid: [] });
    expect((await products()).map(({ id, ...row }) => [id.length, row])).toEqual([
      [
        13,
        {
          code: "1001",
          name: "سكر",
          unit: "كيلو",
          category: "غذائية",
          price_minor: 1_250_000,
          cost_minor: 1_100_000,
          qty_milli: 40_000,
          track_stock: 1,
        },
      ],
      [
        13,
        {
          code: null,
          name: "ملح",
          unit: "قطعة",
          category: null,
          price_minor: 0,
          cost_minor: 0,
          qty_milli: 0,
          track_stock: 1,
        },
      ],
    ]);
    expect(
      await db.all("SELECT delta_milli, reason, created_by, created_at FROM stock_movements"),
    ).toEqual([
      { delta_milli: 40_000, reason: "opening", created_by: "OWNER", created_at: IMPORT_NOW },
    ]);
    expect(await db.all("SELECT action, entity, entity_id, detail_json FROM audit_log")).toEqual([
      {
        action: "import_products",
        entity: "product",
        entity_id: "import",
        detail_json: JSON.stringify({
          source: "catalogue.xlsx",
          added: 2,
          updated: 0,
          skipped: 0,
          invalid: 0,
        }),
      },
    ]);
  });

  it.each([
    [false, { added: 1, updated: 0, skipped: 1 }, 500],
    [true, { added: 1, updated: 1, skipped: 0 }, 700],
  ])(
    "a code repeated in one file is known the second time (update prices: %s)",
    async (update, counts, price) => {
      const answer = await importProducts(
        [
          { name: "شاي", code: "T1", sell: 5 },
          { name: "شاي أخضر", code: "T1", sell: 7 },
        ],
        { update_prices: update },
      );
      expect(answer).toEqual({ ...counts, invalid: [] });
      expect((await products()).map((row) => [row.name, row.price_minor])).toEqual([
        ["شاي", price],
      ]);
    },
  );

  it("matches a code only by code, and an item without a code by its name written any way", async () => {
    await act("insertProduct", { name: "سُكَّر أبيض", code: "S1", sell: 10 });
    await act("insertProduct", { name: "أرز مصري ٥ كغ", code: "", sell: 20 });
    await act("insertProduct", { name: "زيت مؤسسة الهيئة", code: "", sell: 30 });
    const answer = await importProducts(
      [
        { name: "سكّر أبيض", sell: 12 },
        { name: "سكر ابيض", code: "S2", sell: 11 },
        { name: "ارز مصرى 5 كغ", sell: 21 },
        { name: "زيت موسسه الهييه", sell: 31 },
      ],
      { update_prices: true },
    );
    expect(answer).toEqual({ added: 1, updated: 3, skipped: 0, invalid: [] });
    expect((await products()).map((row) => [row.name, row.price_minor])).toEqual([
      ["سُكَّر أبيض", 1200],
      ["أرز مصري ٥ كغ", 2100],
      ["زيت مؤسسة الهيئة", 3100],
      ["سكر ابيض", 1100],
    ]);
  });

  it("leaves a known product alone without the update, or when the file gives no price", async () => {
    await act("insertProduct", { name: "قهوة", code: "C1", sell: 10, buy: 8, qty: 5 });
    const items = [{ name: "قهوة معدلة", code: "C1", sell: 20, qty: 99, unit: "كيلو" }];
    expect(await importProducts(items)).toMatchObject({ updated: 0, skipped: 1 });
    expect(
      await importProducts([{ code: "C1", name: "x" }], { update_prices: true }),
    ).toMatchObject({
      updated: 0,
      skipped: 1,
    });
    expect(await importProducts(items, { update_prices: true })).toMatchObject({ updated: 1 });
    expect(await byName("قهوة")).toMatchObject({
      price_minor: 2000,
      cost_minor: 800,
      qty_milli: 5000,
      unit: "قطعة",
    });
  });

  it("never overwrites a price the dollar rate sets or a cost a recipe sets; the dishes follow new costs", async () => {
    await act("upsertShop", { exchange_rate: 15000 });
    await act("insertProduct", {
      id: "USD",
      name: "شاحن",
      code: "U1",
      dollar_price: 2,
      dollar_buy: 1,
    });
    await act("insertProduct", {
      id: "USDSELL",
      name: "سماعة",
      code: "U2",
      dollar_price: 3,
      buy: 100,
    });
    await act("insertProduct", { id: "MEAT", name: "لحم", code: "M1", buy: 100 });
    await act("insertProduct", { id: "SAUCE", name: "صلصة", code: "R1", buy: 5 });
    await act("insertProduct", {
      id: "DISH",
      name: "كباب",
      code: "D1",
      sell: 300,
      track_stock: false,
    });
    await act("saveRecipe", { product_id: "SAUCE", lines: [{ ingredient_id: "MEAT", qty: 1 }] });
    await act("saveRecipe", { product_id: "DISH", lines: [{ ingredient_id: "SAUCE", qty: 2 }] });
    const before = await products();

    const answer = await importProducts(
      [
        { code: "U1", name: "شاحن", sell: 1, buy: 1 },
        { code: "U2", name: "سماعة", sell: 1, buy: 150 },
        { code: "R1", name: "صلصة", buy: 1 },
        { code: "M1", name: "لحم", buy: 120 },
      ],
      { update_prices: true },
    );
    expect(answer).toEqual({ added: 0, updated: 2, skipped: 2, invalid: [] });
    const price = async (id: string) => (await products()).find((row) => row.id === id)!;
    const was = (id: string) => before.find((row) => row.id === id)!;
    expect(await price("USD")).toMatchObject({
      price_minor: was("USD").price_minor,
      cost_minor: was("USD").cost_minor,
    });
    expect(await price("USDSELL")).toMatchObject({
      price_minor: was("USDSELL").price_minor,
      cost_minor: 15_000,
    });
    expect([
      (await price("MEAT")).cost_minor,
      (await price("SAUCE")).cost_minor,
      (await price("DISH")).cost_minor,
    ]).toEqual([12_000, 12_000, 24_000]);
    const [costs] = await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = 'recipe_costs' ORDER BY id DESC LIMIT 1",
    );
    expect(JSON.parse(costs.detail_json).reason).toBe("أسعار من ملف: صلصة، كباب");
  });

  it.each([
    ["restaurant", [{ name: "فلافل", sell: 5 }], false, 0],
    [
      "restaurant",
      [
        { name: "فلافل", sell: 5 },
        { name: "بيبسي", qty: "24" },
      ],
      false,
      1,
    ],
    ["retail", [{ name: "فلافل", sell: 5 }], false, 1],
    // A slice of a file whose quantities travel in other slices.
    ["restaurant", [{ name: "فلافل", sell: 5 }], true, 1],
  ])(
    "a %s importing %j (quantities elsewhere in the file: %s) counts stock: %d",
    async (business_type, items, quantitiesInFile, tracked) => {
      await act("upsertShop", { business_type });
      await importProducts(items, { quantities_in_file: quantitiesInFile });
      expect((await products()).map((row) => row.track_stock)).toEqual(items.map(() => tracked));
    },
  );

  it("counts invalid items with their positions and reasons and imports the rest", async () => {
    const answer = await importProducts([
      { name: "  ", sell: 1 },
      { name: "أ", sell: "abc" },
      { name: "ب", buy: -1 },
      { name: "ج", qty: "1e400" },
      "not an object",
      { name: "د", sell: "12.5", qty: "-2" },
    ]);
    expect(answer).toEqual({
      added: 1,
      updated: 0,
      skipped: 0,
      invalid: [
        { index: 0, reason: "بلا اسم" },
        { index: 1, reason: "سعر أو كمية غير صحيحة" },
        { index: 2, reason: "سعر أو كمية غير صحيحة" },
        { index: 3, reason: "سعر أو كمية غير صحيحة" },
        { index: 4, reason: "بلا اسم" },
      ],
    });
    // A negative opening quantity writes no movement.
    expect(await byName("د")).toMatchObject({ price_minor: 1250, qty_milli: 0 });
    expect(await countRows(db, ["stock_movements"])).toEqual({ stock_movements: 0 });
  });

  it("takes 20,000 items in one call and refuses 20,001 or none before writing anything", async () => {
    const items = Array.from({ length: 20_000 }, (_, i) => ({
      name: `صنف ${i}`,
      code: `C${i}`,
      qty: 1,
    }));
    expect(await refusalOf(importProducts([...items, { name: "x" }]))).toEqual({
      code: "INVALID",
      message: "الملف كبير جدًا (أكثر من 20000 سطر)",
    });
    expect(await refusalOf(importProducts([]))).toEqual({
      code: "EMPTY",
      message: "لا أصناف في الملف",
    });
    expect(await countRows(db, ["products", "audit_log"])).toEqual({ products: 0, audit_log: 0 });
    expect(await importProducts(items)).toMatchObject({ added: 20_000 });
    expect(await countRows(db, ["products", "stock_movements"])).toEqual({
      products: 20_000,
      stock_movements: 20_000,
    });
  });

  it("a failure part way leaves no product, movement, price or audit row behind", async () => {
    await act("insertProduct", { name: "قهوة", code: "C1", sell: 10 });
    const failing = failingOn(driver, "INSERT INTO stock_movements");
    await expect(
      importProductRows(
        failing,
        [
          { name: "شاي", qty: 3 },
          { code: "C1", name: "قهوة", sell: 99 },
        ],
        {
          update_prices: true,
          track_stock: true,
          user_id: "OWNER",
          now: IMPORT_NOW,
        },
      ),
    ).rejects.toBe("database or disk is full");
    expect((await products()).map((row) => [row.name, row.price_minor])).toEqual([["قهوة", 1000]]);
    expect(await countRows(db, ["stock_movements", "audit_log"])).toEqual({
      stock_movements: 0,
      audit_log: 1,
    });
  });
});

import { describe, expect, it } from "vitest";
import { useHostDriver } from "../../test/hostDriver";
import { databaseRows } from "../../test/databaseRows";
import { refusalOf } from "../../test/refusal";
import { openMigratedDatabase } from "../../test/testDatabase";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readSetting, writeSetting } from "./settingsStore";
import { runAction } from "../actions/runAction";

const driver = useHostDriver();
const ctx = { user_id: "owner-1", now: () => "2026-03-01T09:00:00.000Z" };

const upsert = (db: DbHandle, payload: unknown) =>
  runAction(db, "upsertShop", payload, ctx) as Promise<[Record<string, unknown>]>;
const getShop = (db: DbHandle) =>
  runAction(db, "getShop", undefined, ctx) as Promise<Record<string, unknown> | null>;

async function insertInvoice(db: DbHandle) {
  await db.run(
    `INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct, vat_minor,
       rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at)
     VALUES ('INV-1001-ABC', 1001, 'posted', 'cash', 100, 0, 0, 0, 0, 0, 100, 10, 'owner-1', '2026-03-01T09:00:00.000Z')`,
  );
}

describe("getShop", () => {
  it("answers null before the shop was ever saved", async () => {
    const db = await openMigratedDatabase(driver);
    await expect(getShop(db)).resolves.toBeNull();
  });

  it("adds merchant_id and the invoice counter, 1000 while the counter has no row", async () => {
    const db = await openMigratedDatabase(driver);
    await upsert(db, { name: "بقالة" });
    await expect(getShop(db)).resolves.toEqual({
      name: "بقالة",
      merchant_id: "local",
      inv_counter: 1000,
    });
    await db.run("INSERT INTO counters (name, value) VALUES ('invoice', 1042)");
    await expect(getShop(db)).resolves.toMatchObject({ inv_counter: 1042 });
  });
});

describe("upsertShop", () => {
  it("keeps stored keys it does not accept, drops unknown payload keys, and round-trips through getShop", async () => {
    const db = await openMigratedDatabase(driver);
    await writeSetting(db, "shop", {
      name: "قديم",
      premium_ops: { branches: [] },
      legacy_theme: "dark",
    });
    const [saved] = await upsert(db, {
      name: "جديد",
      footer: "أهلًا",
      feature_flags: { offers: true },
      product_categories: ["خضار"],
      working_hours_start: "09:00",
      logo_url: null,
      colour: "red",
      premium_ops: { branches: ["sneaked"] },
    });
    expect(saved).toEqual({
      name: "جديد",
      footer: "أهلًا",
      feature_flags: { offers: true },
      product_categories: ["خضار"],
      working_hours_start: "09:00",
      logo_url: null,
      premium_ops: { branches: [] },
      legacy_theme: "dark",
      merchant_id: "local",
      repriced: 0,
      recipe_costs: 0,
    });
    const stored = await readSetting(db, "shop");
    expect(stored).not.toHaveProperty("colour");
    expect(stored).not.toHaveProperty("merchant_id");
    const { merchant_id, repriced, recipe_costs, ...shop } = saved;
    expect(await getShop(db)).toEqual({ ...shop, merchant_id, inv_counter: 1000 });
    expect([repriced, recipe_costs]).toEqual([0, 0]);
  });

  it.each([
    [{ table_count: 250 }, { table_count: 200 }],
    [{ table_count: -4 }, { table_count: 0 }],
    [{ table_count: "17.8" }, { table_count: 17 }],
    [{ table_count: null }, { table_count: 0 }],
    [{ exchange_rate: "١٥٠٠٠" }, { exchange_rate: 15_000 }],
    [{ price_rounding_step: -5 }, { price_rounding_step: 0 }],
    [{ price_rounding_step: "250" }, { price_rounding_step: 250 }],
    [
      { kitchen_screen: 1, lan_enabled: "true", kind_chosen: true },
      { kitchen_screen: true, lan_enabled: true, kind_chosen: true },
    ],
    [
      { kitchen_screen: "false", lan_enabled: null, kind_chosen: 0 },
      { kitchen_screen: false, lan_enabled: false, kind_chosen: false },
    ],
  ])("stores %j as %j", async (payload, stored) => {
    const db = await openMigratedDatabase(driver);
    await upsert(db, payload);
    expect(await readSetting(db, "shop")).toEqual(stored);
  });

  it.each([
    [{ exchange_rate: "abc" }, "سعر الصرف غير صحيح"],
    [{ exchange_rate: "1e400" }, "سعر الصرف غير صحيح"],
    [{ price_rounding_step: "abc" }, "خطوة التقريب غير صحيحة"],
    [{ table_count: "0x10" }, "عدد الطاولات غير صحيح"],
    [{ table_count: "abc", name: "محل" }, "عدد الطاولات غير صحيح"],
  ])("refuses %j and leaves every row as it was", async (payload, message) => {
    const db = await openMigratedDatabase(driver);
    await upsert(db, {
      name: "قديم",
      exchange_rate: 15_000,
      price_rounding_step: 500,
      table_count: 4,
    });
    const before = await databaseRows(db);
    expect(await refusalOf(upsert(db, payload))).toEqual({ code: "INVALID", message });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("turns the kitchen screen and the shop network off when a restaurant becomes a shop", async () => {
    const db = await openMigratedDatabase(driver);
    await upsert(db, { business_type: "restaurant", kitchen_screen: true, lan_enabled: true });
    const [saved] = await upsert(db, { business_type: "retail" });
    expect(saved).toMatchObject({
      business_type: "retail",
      kitchen_screen: false,
      lan_enabled: false,
    });
  });

  it.each([
    { kind_chosen: true, sale: true, answer: "KIND_LOCKED" },
    { kind_chosen: false, sale: true, answer: "saved" },
    { kind_chosen: true, sale: false, answer: "saved" },
  ])(
    "with kind_chosen $kind_chosen and a sale $sale, changing the kind is $answer",
    async ({ kind_chosen, sale, answer }) => {
      const db = await openMigratedDatabase(driver);
      await upsert(db, { business_type: "restaurant", kind_chosen });
      if (sale) await insertInvoice(db);
      const change = upsert(db, { business_type: "retail", name: "محل" });
      if (answer === "KIND_LOCKED") {
        await expect(change).rejects.toMatchObject({
          code: "KIND_LOCKED",
          message: "نوع المحل لا يتغيّر بعد أول بيعة",
        });
        expect(await readSetting(db, "shop")).toEqual({ business_type: "restaurant", kind_chosen });
      } else {
        await expect(change).resolves.toMatchObject([{ business_type: "retail", name: "محل" }]);
      }
    },
  );

  it("lets the kind be saved again unchanged after the first sale", async () => {
    const db = await openMigratedDatabase(driver);
    await upsert(db, { business_type: "restaurant", kind_chosen: true });
    await insertInvoice(db);
    await expect(upsert(db, { business_type: "restaurant", name: "مطعم" })).resolves.toMatchObject([
      { name: "مطعم" },
    ]);
  });
});

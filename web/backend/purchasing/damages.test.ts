import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { databaseRows } from "../../test/databaseRows";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { seedPurchasing, SUPPLIER } from "../../test/supplierFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";

const driver = useHostDriver();
let db: DbHandle;
let now: string;
const act = <T = any>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, { user_id: "OWNER", now: () => now }) as Promise<T>;
const refusal = (action: string, payload: unknown) => refusalOf(act(action, payload), action);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedPurchasing(db);
  now = "2026-03-01T09:00:00.000Z";
});

const oilStock = async () =>
  (await db.all<{ qty_milli: number }>("SELECT qty_milli FROM products WHERE id = 'OIL'"))[0]
    .qty_milli;
const balance = async () =>
  (await act<Array<{ balance: number; damage: number }>>("getSuppliersSummary"))[0];
const supplierRows = () =>
  db.all("SELECT type, amount_minor, damage_id, note FROM supplier_txns ORDER BY id");
const TWO_OIL = { supplier_id: SUPPLIER, lines: [{ product_id: "OIL", qty: 2, cost: 1500 }] };

describe("recording damaged goods", () => {
  it("takes 2 expired pieces out of stock without touching the account when not compensated", async () => {
    expect(
      await act("recordDamage", { ...TWO_OIL, id: "DM1", reason: "expired", compensated: false }),
    ).toEqual({ id: "DM1", number: 1001, total: 3000, compensated: false });
    expect(await oilStock()).toBe(3000);
    expect(await supplierRows()).toEqual([]);
    expect(await balance()).toMatchObject({ balance: 0, damage: 3000 });
    expect(
      await db.all(
        "SELECT product_id, delta_milli, reason, invoice_id, line_id FROM stock_movements WHERE reason = 'damage'",
      ),
    ).toEqual([
      {
        product_id: "OIL",
        delta_milli: -2000,
        reason: "damage",
        invoice_id: "DM1",
        line_id: "DM1-1",
      },
    ]);
    expect(await db.all("SELECT detail_json FROM audit_log WHERE action = 'damage'")).toEqual([
      {
        detail_json: JSON.stringify({
          number: 1001,
          supplier_id: SUPPLIER,
          total_minor: 300000,
          compensated: false,
          reason: "expired",
          lines: 1,
        }),
      },
    ]);
  });

  it.each<[string, unknown]>([
    ["left out", undefined],
    ["true", true],
    ["anything but exactly false", 0],
  ])(
    "lowers what the shop owes by the total when compensation is %s",
    async (_label, compensated) => {
      await act("insertSupplierTxn", { supplier_id: SUPPLIER, type: "opening", amount: 10000 });
      expect(await act("recordDamage", { ...TWO_OIL, id: "DM1", compensated })).toMatchObject({
        compensated: true,
      });
      expect((await supplierRows()).at(-1)).toEqual({
        type: "damage",
        amount_minor: -300000,
        damage_id: "DM1",
        note: null,
      });
      expect(await balance()).toMatchObject({ balance: 7000 });
      expect(await db.all("SELECT reason, compensated FROM damages")).toEqual([
        { reason: "damaged", compensated: 1 },
      ]);
    },
  );

  it("numbers damage records from 1001 whatever the purchases", async () => {
    await act("recordPurchase", { ...TWO_OIL });
    await act("recordPurchase", { ...TWO_OIL });
    expect(await act("recordDamage", TWO_OIL)).toMatchObject({ number: 1001 });
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    [
      "no lines",
      { lines: [{ product_id: "", qty: 1, cost: 1 }] },
      "EMPTY",
      "أضف صنفًا واحدًا على الأقل",
    ],
    [
      "the same product twice",
      {
        lines: [
          { product_id: "OIL", qty: 1, cost: 1 },
          { product_id: "OIL", qty: 2, cost: 1 },
        ],
      },
      "DUPLICATE_LINE",
      "الصنف مكرر: اجمع كميته في سطر واحد",
    ],
    [
      "a quantity of 0",
      { lines: [{ product_id: "OIL", qty: 0, cost: 1 }] },
      "INVALID_QTY",
      "الكمية غير صحيحة",
    ],
    [
      "a negative cost",
      { lines: [{ product_id: "OIL", qty: 1, cost: -2 }] },
      "INVALID_PRICE",
      "السعر غير صحيح",
    ],
    [
      "an unknown reason",
      { lines: TWO_OIL.lines, reason: "stolen" },
      "INVALID",
      "سبب التالف غير معروف",
    ],
    [
      "an unknown supplier",
      { lines: TWO_OIL.lines, supplier_id: "CL1" },
      "SUPPLIER_NOT_FOUND",
      "المورد غير موجود",
    ],
    [
      "an archived product",
      { lines: [...TWO_OIL.lines, { product_id: "OLD", qty: 1, cost: 1 }] },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
  ])("refuses %s and leaves every table as it was", async (_label, payload, code, message) => {
    const before = await databaseRows(db);
    expect(await refusal("recordDamage", { supplier_id: SUPPLIER, ...payload })).toEqual({
      code,
      message,
    });
    expect(await databaseRows(db)).toEqual(before);
  });
});

describe("voiding damaged goods", () => {
  it("puts a compensated record's goods and amount back exactly, once", async () => {
    await act("recordDamage", { ...TWO_OIL, id: "DM1", reason: "other" });
    now = "2026-03-02T09:00:00.000Z";
    expect(await act("voidDamage", { id: "DM1", reason: "عاد سليمًا" })).toEqual({
      id: "DM1",
      number: 1001,
    });
    expect(await oilStock()).toBe(5000);
    expect(await balance()).toMatchObject({ balance: 0, damage: 0 });
    expect((await supplierRows()).at(-1)).toEqual({
      type: "reversal",
      amount_minor: 300000,
      damage_id: "DM1",
      note: "إلغاء التالف 1001: عاد سليمًا",
    });
    expect(await db.all("SELECT detail_json FROM audit_log WHERE action = 'damage_void'")).toEqual([
      {
        detail_json: JSON.stringify({
          number: 1001,
          total_minor: 300000,
          compensated: true,
          reason: "عاد سليمًا",
        }),
      },
    ]);
    const before = await databaseRows(db);
    expect(await refusal("voidDamage", { id: "DM1", reason: "x" })).toEqual({
      code: "VOID",
      message: "سجل التالف ملغى من قبل",
    });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("writes no supplier row for a compensated record of cost 0, nor for its void", async () => {
    await act("recordDamage", {
      supplier_id: SUPPLIER,
      id: "DM0",
      lines: [{ product_id: "OIL", qty: 1, cost: 0 }],
    });
    await act("voidDamage", { id: "DM0", reason: "x" });
    expect(await supplierRows()).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["without a reason", { id: "DM1" }, "REASON_REQUIRED", "اكتب سبب الإلغاء"],
    ["an unknown record", { id: "NOPE", reason: "x" }, "NOT_FOUND", "سجل التالف غير موجود"],
  ])("refuses %s", async (_label, payload, code, message) => {
    expect(await refusal("voidDamage", payload)).toEqual({ code, message });
  });
});

describe("a supplier's damage records", () => {
  it("lists posted and voided records newest first with their goods and the recorder's name", async () => {
    await act("recordDamage", {
      ...TWO_OIL,
      id: "DM1",
      lines: [
        { product_id: "OIL", qty: 2, cost: 1500 },
        { product_id: "RICE", qty: 0.25, cost: 10001 },
      ],
      note: " علب منفوخة ",
    });
    now = "2026-03-03T09:00:00.000Z";
    await act("recordDamage", { ...TWO_OIL, id: "DM2", reason: "expired", compensated: false });
    await act("voidDamage", { id: "DM2", reason: "خطأ" });
    expect(await act("getSupplierDamages", { supplier_id: SUPPLIER })).toEqual([
      {
        id: "DM2",
        number: 1002,
        date: now,
        reason: "expired",
        compensated: false,
        total: 3000,
        note: null,
        by: "سامر",
        voided: true,
        void_reason: "خطأ",
        items: [{ name: "زيت", qty: 2, price: 1500, total: 3000 }],
      },
      {
        id: "DM1",
        number: 1001,
        date: "2026-03-01T09:00:00.000Z",
        reason: "damaged",
        compensated: true,
        total: 5500.25,
        note: "علب منفوخة",
        by: "سامر",
        voided: false,
        void_reason: null,
        items: [
          { name: "زيت", qty: 2, price: 1500, total: 3000 },
          { name: "رز", qty: 0.25, price: 10001, total: 2500.25 },
        ],
      },
    ]);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { databaseRows } from "../../test/databaseRows";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct } from "../../test/postingFixture";
import { refusalOf } from "../../test/refusal";
import { insertSupplier, seedPurchasing, SUPPLIER } from "../../test/supplierFixture";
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

const stock = async (id: string) =>
  (await db.all<{ qty_milli: number }>("SELECT qty_milli FROM products WHERE id = ?", [id]))[0]
    .qty_milli;
const product = async (id: string) =>
  (
    await db.all<{ cost_minor: number; extra_json: string }>(
      "SELECT cost_minor, extra_json FROM products WHERE id = ?",
      [id],
    )
  )[0];
const supplierRows = () =>
  db.all("SELECT type, amount_minor, purchase_id, note FROM supplier_txns ORDER BY id");
const balance = async (supplierId = SUPPLIER) =>
  (await act<Array<{ supplier_id: string; balance: number }>>("getSuppliersSummary")).find(
    (row) => row.supplier_id === supplierId,
  )?.balance;

const RICE_AND_OIL = [
  { product_id: "RICE", qty: 2.5, cost: 12000 },
  { product_id: "OIL", qty: 3, cost: 1500 },
];

describe("recording a purchase", () => {
  it("totals 2.5 kilo at 12,000 and 3 pieces at 1,500 as 34,500 and owes what was not paid", async () => {
    expect(
      await act("recordPurchase", {
        id: "PU1",
        supplier_id: SUPPLIER,
        lines: RICE_AND_OIL,
        paid: 10000,
        note: "  ",
      }),
    ).toEqual({ id: "PU1", number: 1001, total: 34500, paid: 10000 });
    expect(await balance()).toBe(24500);
    expect(await supplierRows()).toEqual([
      { type: "purchase", amount_minor: 3450000, purchase_id: "PU1", note: null },
      { type: "payment", amount_minor: -1000000, purchase_id: "PU1", note: "مع التوريد 1001" },
    ]);
    expect(await stock("RICE")).toBe(2500);
    expect(await stock("OIL")).toBe(8000);
    expect(
      await db.all(
        "SELECT id, position, name, qty_milli, unit_cost_minor FROM purchase_lines ORDER BY position",
      ),
    ).toEqual([
      { id: "PU1-1", position: 1, name: "رز", qty_milli: 2500, unit_cost_minor: 1200000 },
      { id: "PU1-2", position: 2, name: "زيت", qty_milli: 3000, unit_cost_minor: 150000 },
    ]);
    expect(
      await db.all(
        "SELECT product_id, delta_milli, reason, invoice_id, line_id FROM stock_movements WHERE reason = 'purchase' ORDER BY id",
      ),
    ).toEqual([
      {
        product_id: "RICE",
        delta_milli: 2500,
        reason: "purchase",
        invoice_id: "PU1",
        line_id: "PU1-1",
      },
      {
        product_id: "OIL",
        delta_milli: 3000,
        reason: "purchase",
        invoice_id: "PU1",
        line_id: "PU1-2",
      },
    ]);
    const [audit] = await db.all(
      "SELECT entity, entity_id, detail_json FROM audit_log WHERE action = 'purchase'",
    );
    expect(audit).toEqual({
      entity: "purchase",
      entity_id: "PU1",
      detail_json: JSON.stringify({
        number: 1001,
        supplier_id: SUPPLIER,
        total_minor: 3450000,
        paid_minor: 1000000,
        lines: 2,
      }),
    });
  });

  it("numbers the lines from 1 after dropping those without a product, and makes a PU id", async () => {
    const answer = await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [
        { product_id: "", qty: 1, cost: 1 },
        ...RICE_AND_OIL,
        { product_id: "RICE", qty: 1, cost: 11000 },
      ],
    });
    expect(answer.id).toMatch(/^PU[0-9A-F]{12}$/);
    expect(await db.all("SELECT id, position FROM purchase_lines ORDER BY position")).toEqual(
      [1, 2, 3].map((p) => ({ id: `${answer.id}-${p}`, position: p })),
    );
    expect(
      await act("recordPurchase", { supplier_id: SUPPLIER, lines: RICE_AND_OIL }),
    ).toMatchObject({
      number: 1002,
      paid: 0,
    });
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["no lines", { lines: [] }, "EMPTY", "أضف صنفًا واحدًا على الأقل"],
    [
      "only lines without a product",
      { lines: [{ qty: 1, cost: 5 }] },
      "EMPTY",
      "أضف صنفًا واحدًا على الأقل",
    ],
    [
      "a quantity of 0",
      { lines: [{ product_id: "RICE", qty: 0, cost: 5 }] },
      "INVALID_QTY",
      "الكمية غير صحيحة",
    ],
    [
      "a quantity that rounds to 0",
      { lines: [{ product_id: "RICE", qty: 0.0004, cost: 5 }] },
      "INVALID_QTY",
      "الكمية غير صحيحة",
    ],
    [
      "a mistyped quantity",
      { lines: [{ product_id: "RICE", qty: "كثير", cost: 5 }] },
      "INVALID_QTY",
      "الكمية غير صحيحة",
    ],
    [
      "a negative cost",
      { lines: [{ product_id: "RICE", qty: 1, cost: -1 }] },
      "INVALID_PRICE",
      "السعر غير صحيح",
    ],
    ["no cost", { lines: [{ product_id: "RICE", qty: 1 }] }, "INVALID_PRICE", "السعر غير صحيح"],
    [
      "a bad expiry day",
      { lines: [{ product_id: "RICE", qty: 1, cost: 5, expiry_date: "2026-02-30" }] },
      "INVALID_DATE",
      "تاريخ انتهاء الصلاحية غير صحيح",
    ],
    [
      "a negative payment",
      { lines: RICE_AND_OIL, paid: -5 },
      "INVALID_AMOUNT",
      "المبلغ المدفوع غير صحيح",
    ],
    [
      "a mistyped payment",
      { lines: RICE_AND_OIL, paid: "x" },
      "INVALID_AMOUNT",
      "المبلغ المدفوع غير صحيح",
    ],
    [
      "paying 40,000 for 34,500",
      { lines: RICE_AND_OIL, paid: 40000 },
      "OVERPAID",
      "المدفوع أكثر من قيمة التوريد",
    ],
    [
      "an unknown supplier",
      { supplier_id: "NOPE", lines: RICE_AND_OIL },
      "SUPPLIER_NOT_FOUND",
      "المورد غير موجود",
    ],
    [
      "a client who is no supplier",
      { supplier_id: "CL1", lines: RICE_AND_OIL },
      "SUPPLIER_NOT_FOUND",
      "المورد غير موجود",
    ],
    [
      "an archived supplier",
      { supplier_id: "GONE", lines: RICE_AND_OIL },
      "SUPPLIER_NOT_FOUND",
      "المورد غير موجود",
    ],
    [
      "an archived product on the last line",
      { lines: [...RICE_AND_OIL, { product_id: "OLD", qty: 1, cost: 1 }] },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
    [
      "an unknown product",
      { lines: [{ product_id: "NOPE", qty: 1, cost: 1 }] },
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود",
    ],
  ])("refuses %s and leaves every table as it was", async (_label, payload, code, message) => {
    await insertSupplier(db, "GONE", "مورد سابق", { archived: true });
    const before = await databaseRows(db);
    expect(await refusal("recordPurchase", { supplier_id: SUPPLIER, ...payload })).toEqual({
      code,
      message,
    });
    expect(await databaseRows(db)).toEqual(before);
  });
});

describe("what a purchase does to the product's cost", () => {
  it.each<[string, string, number, number]>([
    ["a counted product takes the new unit cost", "RICE", 12000, 1200000],
    ["a made-to-order product takes it too", "BREAD", 300, 30000],
    ["a dollar-costed product keeps its cost", "USD", 45000, 4000000],
    ["a unit cost of 0 changes nothing", "RICE", 0, 1000000],
  ])("%s", async (_label, productId, cost, expected) => {
    await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [{ product_id: productId, qty: 2, cost }],
    });
    expect((await product(productId)).cost_minor).toBe(expected);
  });

  it("writes a made-to-order line without moving stock", async () => {
    await act("recordPurchase", {
      id: "PU1",
      supplier_id: SUPPLIER,
      lines: [{ product_id: "BREAD", qty: 2, cost: 300 }],
    });
    expect(await db.all("SELECT id FROM purchase_lines")).toEqual([{ id: "PU1-1" }]);
    expect(await db.all("SELECT id FROM stock_movements WHERE product_id = 'BREAD'")).toEqual([]);
  });

  it("leaves a recipe product's cost to its recipe and rolls a new ingredient cost into the dishes", async () => {
    await insertStockedProduct(db, {
      id: "DISH",
      name: "كبسة",
      price_minor: 3000000,
      cost_minor: 1000000,
    });
    await db.run(
      "INSERT INTO recipes (product_id, yield_milli, updated_by, updated_at) VALUES ('DISH', 1000, 'OWNER', ?)",
      [now],
    );
    await db.run(
      "INSERT INTO recipe_lines (product_id, position, ingredient_id, qty_milli) VALUES ('DISH', 1, 'RICE', 500)",
    );
    await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [
        { product_id: "DISH", qty: 1, cost: 99999 },
        { product_id: "RICE", qty: 10, cost: 14000 },
      ],
    });
    expect((await product("DISH")).cost_minor).toBe(700000);
    const [costs] = await db.all<{ detail_json: string }>(
      "SELECT detail_json FROM audit_log WHERE action = 'recipe_costs'",
    );
    expect(JSON.parse(costs.detail_json)).toEqual({
      reason: "توريد 1001 من مؤسسة النور: كبسة",
      changes: [{ id: "DISH", old_cost_minor: 1000000, new_cost_minor: 700000 }],
    });
  });
});

describe("expiry dates brought by a purchase", () => {
  it.each<[string, number, string | undefined, string, string | undefined]>([
    ["stock on hand keeps its earlier day", 5000, "2025-03-01", "2025-06-01", "2025-03-01"],
    [
      "stock on hand takes an earlier delivery's day",
      5000,
      "2025-06-01",
      "2025-03-01",
      "2025-03-01",
    ],
    ["no stock left takes the delivery's day", 0, "2025-03-01", "2025-06-01", "2025-06-01"],
    ["no stored day takes the delivery's day", 5000, undefined, "2025-06-01", "2025-06-01"],
  ])("%s", async (_label, qty, stored, delivered, expected) => {
    await insertStockedProduct(db, {
      id: "MILK",
      name: "حليب",
      price_minor: 100,
      qty_milli: qty,
      extra: stored ? { expiry_date: stored } : {},
    });
    await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [{ product_id: "MILK", qty: 1, cost: 1, expiry_date: ` ${delivered} ` }],
    });
    expect(JSON.parse((await product("MILK")).extra_json).expiry_date).toBe(expected);
    expect(await db.all("SELECT expiry_date FROM purchase_lines")).toEqual([
      { expiry_date: delivered },
    ]);
  });

  it("leaves the product's day alone for a line without one", async () => {
    await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [{ product_id: "OIL", qty: 1, cost: 1, expiry_date: "" }],
    });
    expect(JSON.parse((await product("OIL")).extra_json)).toEqual({});
  });
});

describe("voiding a purchase", () => {
  beforeEach(async () => {
    await act("recordPurchase", {
      id: "PU1",
      supplier_id: SUPPLIER,
      lines: RICE_AND_OIL,
      paid: 10000,
    });
    now = "2026-03-02T09:00:00.000Z";
  });

  it("takes the goods out and the amount owed back, but the payment stays: the supplier owes it", async () => {
    expect(await act("voidPurchase", { id: "PU1", reason: " خطأ " })).toEqual({
      id: "PU1",
      number: 1001,
    });
    expect(await stock("RICE")).toBe(0);
    expect(await stock("OIL")).toBe(5000);
    expect(await balance()).toBe(-10000);
    expect((await supplierRows()).at(-1)).toEqual({
      type: "reversal",
      amount_minor: -3450000,
      purchase_id: "PU1",
      note: "إلغاء التوريد 1001: خطأ",
    });
    expect(
      await db.all(
        "SELECT status, voided_at, voided_by, void_reason FROM purchases WHERE id = 'PU1'",
      ),
    ).toEqual([{ status: "void", voided_at: now, voided_by: "OWNER", void_reason: "خطأ" }]);
    expect((await product("RICE")).cost_minor).toBe(1200000);
    expect(
      await db.all("SELECT detail_json FROM audit_log WHERE action = 'purchase_void'"),
    ).toEqual([
      { detail_json: JSON.stringify({ number: 1001, total_minor: 3450000, reason: "خطأ" }) },
    ]);
  });

  it("lets stock go below zero when the goods were sold since", async () => {
    await db.run("UPDATE products SET qty_milli = 1000 WHERE id = 'RICE'");
    await act("voidPurchase", { id: "PU1", reason: "مرتجع" });
    expect(await stock("RICE")).toBe(-1500);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["without a reason", { id: "PU1", reason: "  " }, "REASON_REQUIRED", "اكتب سبب الإلغاء"],
    ["an unknown purchase", { id: "NOPE", reason: "x" }, "NOT_FOUND", "التوريد غير موجود"],
  ])("refuses %s", async (_label, payload, code, message) => {
    expect(await refusal("voidPurchase", payload)).toEqual({ code, message });
  });

  it("refuses a second void with VOID and changes nothing more", async () => {
    await act("voidPurchase", { id: "PU1", reason: "x" });
    const before = await databaseRows(db);
    expect(await refusal("voidPurchase", { id: "PU1", reason: "y" })).toEqual({
      code: "VOID",
      message: "التوريد ملغى من قبل",
    });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("writes no reversal for a purchase of total 0", async () => {
    await act("recordPurchase", {
      id: "PU0",
      supplier_id: SUPPLIER,
      lines: [{ product_id: "OIL", qty: 1, cost: 0 }],
    });
    await act("voidPurchase", { id: "PU0", reason: "x" });
    expect(
      await db.all("SELECT type, amount_minor FROM supplier_txns WHERE purchase_id = 'PU0'"),
    ).toEqual([{ type: "purchase", amount_minor: 0 }]);
  });
});

describe("payments and opening balances", () => {
  it.each<[string, Record<string, unknown>, string, number]>([
    ["a payment", { type: "payment", amount: 2500.505, note: " نقدًا " }, "payment", -250051],
    ["anything but opening is a payment", { type: "x", amount: 100 }, "payment", -10000],
    ["an opening the shop owes", { type: "opening", amount: 7000 }, "opening", 700000],
    ["an opening the supplier owes", { type: "opening", amount: -5000 }, "opening", -500000],
  ])("records %s and answers the new balance", async (_label, payload, type, amount) => {
    const answer = await act("insertSupplierTxn", { supplier_id: SUPPLIER, ...payload });
    expect(answer).toEqual({ balance: amount / 100 });
    const [row] = await db.all("SELECT type, amount_minor, note FROM supplier_txns");
    expect(row).toEqual({
      type,
      amount_minor: amount,
      note: payload.note === undefined ? null : "نقدًا",
    });
    const [audit] = await db.all("SELECT action, entity, entity_id, detail_json FROM audit_log");
    expect(audit).toEqual({
      action: type === "opening" ? "supplier_opening" : "supplier_payment",
      entity: "supplier",
      entity_id: SUPPLIER,
      detail_json: JSON.stringify({
        amount_minor: Math.abs(amount) * (type === "opening" ? Math.sign(amount) : 1),
      }),
    });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["a payment of 0", { type: "payment", amount: 0 }, "INVALID_AMOUNT"],
    ["a negative payment", { amount: -10 }, "INVALID_AMOUNT"],
    ["a mistyped payment", { amount: "x" }, "INVALID_AMOUNT"],
    ["an opening of 0", { type: "opening", amount: 0.001 }, "INVALID_AMOUNT"],
    ["a mistyped opening", { type: "opening", amount: "x" }, "INVALID_AMOUNT"],
    ["a client who is no supplier", { supplier_id: "CL1", amount: 5 }, "SUPPLIER_NOT_FOUND"],
  ])("refuses %s", async (_label, payload, code) => {
    expect((await refusal("insertSupplierTxn", { supplier_id: SUPPLIER, ...payload })).code).toBe(
      code,
    );
    expect(await db.all("SELECT id FROM supplier_txns")).toEqual([]);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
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
const at = (day: string) => {
  now = `2026-03-${day}T09:00:00.000Z`;
};

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedPurchasing(db);
  at("01");
});

/** A month of one supplier's business: an opening, two purchases, a payment, damages and voids. */
async function month(): Promise<void> {
  await act("insertSupplierTxn", {
    supplier_id: SUPPLIER,
    type: "opening",
    amount: 1000,
    note: "من الدفتر",
  });
  at("02");
  await act("recordPurchase", {
    id: "PU1",
    supplier_id: SUPPLIER,
    lines: [
      { product_id: "RICE", qty: 2.5, cost: 12000 },
      { product_id: "OIL", qty: 3, cost: 1500 },
    ],
    paid: 10000,
  });
  at("03");
  await act("recordDamage", {
    id: "DM1",
    supplier_id: SUPPLIER,
    reason: "expired",
    lines: [{ product_id: "OIL", qty: 1, cost: 1500 }],
  });
  at("04");
  await act("recordPurchase", {
    id: "PU2",
    supplier_id: SUPPLIER,
    lines: [{ product_id: "OIL", qty: 10, cost: 1600 }],
  });
  at("05");
  await act("insertSupplierTxn", { supplier_id: SUPPLIER, amount: 5000 });
  at("06");
  await act("voidPurchase", { id: "PU2", reason: "سعر خاطئ" });
  await act("voidDamage", { id: "DM1", reason: "عوّضنا بضاعة" });
}

const rowSummary = (r: any) => [
  r.kind,
  r.label,
  r.note,
  r.voided,
  r.debit,
  r.credit,
  r.balance,
  r.by,
];

describe("a supplier's statement", () => {
  it("labels every row, runs the balance, and lists the goods of purchases and damages", async () => {
    await month();
    const statement = await act("getSupplierStatement", { supplier_id: SUPPLIER });
    expect(statement.client).toEqual({ id: SUPPLIER, name: "مؤسسة النور", phone: "0933000000" });
    expect(statement).toMatchObject({
      from: null,
      to: null,
      opening: 0,
      debit: 53000,
      credit: 32500,
      closing: 20500,
    });
    expect(statement.rows.map(rowSummary)).toEqual([
      ["opening", "رصيد سابق", "من الدفتر", false, 1000, 0, 1000, "سامر"],
      ["purchase", "توريد 1001", null, false, 34500, 0, 35500, "سامر"],
      ["payment", "دفعة", "مع التوريد 1001", false, 0, 10000, 25500, "سامر"],
      ["damage", "منتهي الصلاحية 1001", null, true, 0, 1500, 24000, "سامر"],
      ["purchase", "توريد 1002", null, true, 16000, 0, 40000, "سامر"],
      ["payment", "دفعة", null, false, 0, 5000, 35000, "سامر"],
      ["reversal", "إلغاء التوريد 1002: سعر خاطئ", null, false, 0, 16000, 19000, "سامر"],
      ["reversal", "إلغاء التالف 1001: عوّضنا بضاعة", null, false, 1500, 0, 20500, "سامر"],
    ]);
    expect(statement.rows.map((r: any) => [r.purchase_id, r.damage_id, r.items.length])).toEqual([
      [null, null, 0],
      ["PU1", null, 2],
      ["PU1", null, 0],
      [null, "DM1", 1],
      ["PU2", null, 1],
      [null, null, 0],
      ["PU2", null, 0],
      [null, "DM1", 0],
    ]);
    expect(statement.rows[1].items).toEqual([
      { name: "رز", qty: 2.5, price: 12000, total: 30000, extras: null },
      { name: "زيت", qty: 3, price: 1500, total: 4500, extras: null },
    ]);
    expect(statement.rows[3].items).toEqual([
      { name: "زيت", qty: 1, price: 1500, total: 1500, extras: null },
    ]);
  });

  it("starts a period from the balance of everything before it and ends before its end", async () => {
    await month();
    const statement = await act("getSupplierStatement", {
      supplier_id: SUPPLIER,
      from: "2026-03-03T00:00:00.000Z",
      to: "2026-03-05T00:00:00.000Z",
    });
    expect(statement).toMatchObject({ opening: 25500, debit: 16000, credit: 1500, closing: 40000 });
    expect(statement.rows.map((r: any) => r.label)).toEqual(["منتهي الصلاحية 1001", "توريد 1002"]);
    expect(statement.rows[0].balance).toBe(24000);
  });

  it("labels a damage of an unknown reason as damaged goods and a reversal without a note as a void", async () => {
    await db.run("PRAGMA ignore_check_constraints = 1");
    await db.run(
      "INSERT INTO damages (id, number, supplier_id, reason, compensated, total_minor, created_by, created_at) VALUES ('DMX', 7, ?, 'lost', 1, 100, 'OWNER', ?)",
      [SUPPLIER, now],
    );
    await db.run("PRAGMA ignore_check_constraints = 0");
    await db.run(
      "INSERT INTO supplier_txns (supplier_id, type, amount_minor, damage_id, created_by, created_at) VALUES (?, 'damage', -100, 'DMX', 'GONE', ?), (?, 'reversal', 100, NULL, 'GONE', ?)",
      [SUPPLIER, now, SUPPLIER, now],
    );
    const statement = await act("getSupplierStatement", { supplier_id: SUPPLIER });
    expect(statement.rows.map((r: any) => [r.label, r.by])).toEqual([
      ["تالف 7", null],
      ["إلغاء", null],
    ]);
  });

  it("refuses a client who is no supplier", async () => {
    expect(await refusalOf(act("getSupplierStatement", { supplier_id: "CL1" }))).toEqual({
      code: "SUPPLIER_NOT_FOUND",
      message: "المورد غير موجود",
    });
  });
});

describe("the suppliers' figures", () => {
  it("keeps every supplier's balance equal to the sum of its rows and its statement's closing", async () => {
    await insertSupplier(db, "SUP2", "شركة الأمل", { created_at: "2026-01-02T00:00:00.000Z" });
    await insertSupplier(db, "SUP3", "مورد قديم", { archived: true });
    await month();
    at("07");
    await act("recordPurchase", {
      supplier_id: "SUP2",
      lines: [{ product_id: "RICE", qty: 1, cost: 999.99 }],
      paid: 999.99,
    });
    await act("insertSupplierTxn", { supplier_id: "SUP2", type: "opening", amount: -250.5 });
    await act("recordDamage", {
      supplier_id: "SUP2",
      compensated: false,
      lines: [{ product_id: "RICE", qty: 0.5, cost: 999.99 }],
    });
    const summary = await act<any[]>("getSuppliersSummary");
    expect(summary).toEqual([
      {
        supplier_id: SUPPLIER,
        balance: 20500,
        damage: 0,
        last_purchase_at: "2026-03-02T09:00:00.000Z",
        purchases: 1,
      },
      { supplier_id: "SUP2", balance: -250.5, damage: 500, last_purchase_at: now, purchases: 1 },
    ]);
    for (const { supplier_id, balance } of summary) {
      const [{ sum }] = await db.all<{ sum: number }>(
        "SELECT SUM(amount_minor) AS sum FROM supplier_txns WHERE supplier_id = ?",
        [supplier_id],
      );
      expect(balance).toBe(sum / 100);
      expect((await act("getSupplierStatement", { supplier_id })).closing).toBe(balance);
    }
  });
});

describe("the products a supplier delivers", () => {
  it("folds each product's lines, puts those running low first and sorts the rest by Arabic name", async () => {
    await insertStockedProduct(db, {
      id: "ALMOND",
      name: "لوز",
      price_minor: 100,
      qty_milli: 50000,
    });
    await insertStockedProduct(db, {
      id: "HAMZA",
      name: "أرز بسمتي",
      price_minor: 100,
      qty_milli: 50000,
    });
    await db.run("UPDATE products SET min_qty_milli = 10000 WHERE id = 'OIL'");
    await act("recordPurchase", {
      id: "PU1",
      supplier_id: SUPPLIER,
      lines: [
        { product_id: "ALMOND", qty: 1, cost: 10 },
        { product_id: "HAMZA", qty: 2, cost: 20 },
        { product_id: "OIL", qty: 1, cost: 30 },
        { product_id: "BREAD", qty: 4, cost: 5 },
      ],
    });
    at("02");
    await act("recordPurchase", {
      supplier_id: SUPPLIER,
      lines: [{ product_id: "ALMOND", qty: 3, cost: 12 }],
    });
    await act("recordPurchase", {
      id: "PUV",
      supplier_id: SUPPLIER,
      lines: [{ product_id: "RICE", qty: 3, cost: 12 }],
    });
    await act("voidPurchase", { id: "PUV", reason: "x" });
    await db.run("UPDATE products SET archived = 1, name = 'مخفي' WHERE id = 'HAMZA'");
    await db.run("UPDATE products SET name = 'زيت زيتون' WHERE id = 'OIL'");
    expect(await act("getSuppliedProducts", { supplier_id: SUPPLIER })).toEqual([
      {
        product_id: "OIL",
        name: "زيت زيتون",
        unit: null,
        last_cost: 30,
        last_at: "2026-03-01T09:00:00.000Z",
        times: 1,
        total_qty: 1,
        qty: 6,
        min_qty: 10,
        track_stock: true,
      },
      {
        product_id: "BREAD",
        name: "خبز",
        unit: null,
        last_cost: 5,
        last_at: "2026-03-01T09:00:00.000Z",
        times: 1,
        total_qty: 4,
        qty: 0,
        min_qty: 0,
        track_stock: false,
      },
      {
        product_id: "ALMOND",
        name: "لوز",
        unit: null,
        last_cost: 12,
        last_at: now,
        times: 2,
        total_qty: 4,
        qty: 54,
        min_qty: 0,
        track_stock: true,
      },
    ]);
  });
});

describe("the tables refuse what the actions never do", () => {
  beforeEach(async () => {
    await month();
  });

  it.each<[string, string, string]>([
    [
      "deleting a purchase",
      "DELETE FROM purchases WHERE id = 'PU1'",
      "purchases are never deleted; void them",
    ],
    [
      "changing a purchase's total",
      "UPDATE purchases SET total_minor = 1 WHERE id = 'PU1'",
      "purchases are final: void them",
    ],
    [
      "voiding it while changing what was paid",
      "UPDATE purchases SET status = 'void', paid_minor = 0 WHERE id = 'PU1'",
      "purchases are final: void them",
    ],
    [
      "bringing a voided purchase back",
      "UPDATE purchases SET status = 'posted' WHERE id = 'PU2'",
      "purchases are final: void them",
    ],
    [
      "changing a purchase line",
      "UPDATE purchase_lines SET qty_milli = 1 WHERE id = 'PU1-1'",
      "purchase lines are final",
    ],
    [
      "deleting a purchase line",
      "DELETE FROM purchase_lines WHERE id = 'PU1-1'",
      "purchase lines are final",
    ],
    [
      "changing a supplier row",
      "UPDATE supplier_txns SET amount_minor = 0",
      "supplier transactions are append-only",
    ],
    [
      "deleting a supplier row",
      "DELETE FROM supplier_txns",
      "supplier transactions are append-only",
    ],
    ["deleting a damage record", "DELETE FROM damages", "damages are never deleted; void them"],
    [
      "changing a voided damage record",
      "UPDATE damages SET note = 'x'",
      "damages are final: void them",
    ],
    ["changing a damage line", "UPDATE damage_lines SET qty_milli = 5", "damage lines are final"],
    ["deleting a damage line", "DELETE FROM damage_lines", "damage lines are final"],
  ])("refuses %s with its own text", async (_label, sql, text) => {
    await expect(db.run(sql)).rejects.toThrow(text);
  });
});

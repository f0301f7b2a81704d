import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { changeBench, seedShop } from "../../test/invoiceChangeFixture";
import { useHostDriver } from "../../test/hostDriver";
import { insertClientRow, insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { writeAudit } from "./auditLog";
import type { AuditRow } from "./auditRows";

const driver = useHostDriver();
let db: DbHandle;
const NOW = "2026-03-01T09:00:00.000Z";
const auditLog = (payload: unknown) =>
  runAction(db, "getAuditLog", payload, { user_id: "OWNER", now: () => NOW }) as Promise<
    AuditRow[]
  >;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
});

describe("getAuditLog", () => {
  it.each([
    [1000, 200],
    [0, 50],
    [undefined, 50],
    [7.9, 7],
    [-3, 1],
  ])("with a limit of %j answers %i rows, newest first", async (limit, count) => {
    for (let i = 0; i < 210; i++)
      await writeAudit(db, "cart_hold", "held_cart", `H${i}`, "U1", NOW, {});
    const rows = await auditLog({ limit });
    expect(rows).toHaveLength(count);
    expect(rows[0].target).toBe("H209");
    expect(rows.map((row) => row.id)).toEqual(rows.map((row) => row.id).sort((a, b) => b - a));
  });

  it.each([
    ["the new total before the total", "amend", { new_total_minor: 900, total_minor: 100 }, 9],
    ["the total before the refund", "void", { total_minor: 500, refund_minor: 100 }, 5],
    ["the refund before the amount", "return", { refund_minor: 250, amount_minor: 7 }, 2.5],
    ["the amount alone", "debt", { amount_minor: 1_000_000 }, 10_000],
    ["an expense change's pounds", "expense_update", { amount: 12.5 }, 12.5],
    ["an expense change's pounds written as text", "expense_update", { amount: "12.5" }, 12.5],
    ["an expense change without an amount", "expense_update", { title: "إيجار" }, null],
    ["pounds of any other action ignored", "expense_create", { amount: 12.5 }, null],
    ["no amount at all", "pin_change", {}, null],
  ])("reads %s", async (_what, action, detail, amount) => {
    await writeAudit(db, action, "invoice", "INV1", "U1", NOW, detail);
    expect((await auditLog({}))[0].amount).toBe(amount);
  });

  it("names the acting user and the product, client, expense or user a row is about, in one read", async () => {
    await insertUser(db, "U1", "سامر");
    await insertUser(db, "U2", "ريم");
    await insertClientRow(db, "CL1", "أبو علي");
    await runAction(
      db,
      "insertExpense",
      { id: "E1", title: "كهرباء", amount: 10 },
      {
        user_id: "U1",
        now: () => NOW,
      },
    );
    await db.run(
      "INSERT INTO products (id, name, price_minor, created_at) VALUES ('P1', 'شاي', 100, ?)",
      [NOW],
    );
    await writeAudit(db, "product_update", "product", "P1", "U1", NOW, {});
    await writeAudit(db, "debt", "client", "CL1", "U1", NOW, { amount_minor: 100 });
    await writeAudit(db, "pin_change", "user", "U2", "U1", NOW, {});
    await writeAudit(db, "reprice_dollar", "shop", "local", "U1", NOW, {});
    await writeAudit(db, "sale", "invoice", "INV9", "GONE", NOW, { reason: "تجربة" });

    const rows = await auditLog({});
    expect(
      rows.map(({ action, user_name, target, reason }) => [action, user_name, target, reason]),
    ).toEqual([
      ["sale", "", "INV9", "تجربة"],
      ["reprice_dollar", "سامر", "", null],
      ["pin_change", "سامر", "ريم", null],
      ["debt", "سامر", "أبو علي", null],
      ["product_update", "سامر", "شاي", null],
      ["expense_create", "سامر", "كهرباء", null],
    ]);
  });

  it("reads back the rows the sale, void, return, amendment, expense change and drawer count wrote", async () => {
    await seedShop(db);
    const bench = changeBench(() => db);
    await bench.sell("S1", [{ product_id: "A", name: "شاورما", qty: 1, price: 100 }]);
    await bench.sell("S2", [{ product_id: "B", name: "كولا", qty: 2, price: 50 }]);
    await bench.sell("S3", [{ product_id: "B", name: "كولا", qty: 3, price: 50 }]);
    await bench.sell("S4", [{ product_id: "A", name: "شاورما", qty: 1, price: 100 }]);
    await bench.act("mutateInvoice", { id: "S2", action: "void", upd: { void_reason: "خطأ" } });
    const [line] = await bench.lineIds("S3");
    await bench.act("returnLine", { invoice_id: "S3", line_id: line, qty: 1, reason: "تالف" });
    await bench.act("amendInvoice", {
      id: "S4",
      items: [{ product_id: "A", name: "شاورما", qty: 2, price: 100 }],
    });
    await bench.act("insertExpense", { id: "E1", title: "كهرباء", amount: 10 });
    await bench.act("updateExpense", { id: "E1", upd: { amount: 12.5 } });
    await bench.act("countDrawer", { counted: 500, float_left: 0, holder_id: "U1", device_no: 0 });

    const rows = await auditLog({ limit: 8 });
    expect(
      rows.map(({ action, user_name, target, amount, reason }) => ({
        action,
        user_name,
        target,
        amount,
        reason,
      })),
    ).toEqual([
      {
        action: "drawer_count",
        user_name: "سامر",
        target: "سامر",
        amount: 500,
        reason: expect.any(String),
      },
      { action: "expense_update", user_name: "سامر", target: "كهرباء", amount: 12.5, reason: null },
      { action: "expense_create", user_name: "سامر", target: "كهرباء", amount: 10, reason: null },
      { action: "amend", user_name: "سامر", target: "S4", amount: 200, reason: expect.any(String) },
      { action: "sale", user_name: "سامر", target: "S4-2", amount: 200, reason: null },
      { action: "return", user_name: "سامر", target: "S3", amount: 50, reason: "تالف" },
      { action: "void", user_name: "سامر", target: "S2", amount: 100, reason: "خطأ" },
      { action: "sale", user_name: "سامر", target: "S4", amount: 100, reason: null },
    ]);
  });

  it.each([
    [500, 400, "زيادة 100"],
    [300, 400, "عجز 100"],
    [400, 400, "مطابق"],
  ])("shows a drawer count of %i against %i expected as %j", async (counted, sold, reason) => {
    await seedShop(db);
    const bench = changeBench(() => db);
    await bench.sell("S1", [{ product_id: "A", name: "شاورما", qty: 4, price: 100 }]);
    expect(sold).toBe(400);
    await bench.act("countDrawer", { counted, float_left: 0, holder_id: "U1", device_no: 0 });
    const [row] = await auditLog({ limit: 1 });
    expect(row).toMatchObject({ action: "drawer_count", amount: counted, reason });
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { refusalOf } from "../../test/refusal";
import { insertClientRow, insertInvoice, insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { writeAudit } from "../audit/auditLog";

const driver = useHostDriver();
let db: DbHandle;

type Statement = {
  opening: number;
  debit: number;
  credit: number;
  closing: number;
  rows: Array<{
    kind: string;
    label: string;
    note: string | null;
    debit: number;
    credit: number;
    balance: number;
    by: string | null;
    items: Array<{
      name: string;
      qty: number;
      price: number | null;
      total: number | null;
      extras: string | null;
    }>;
  }>;
};
const statement = (payload: Record<string, unknown>) =>
  runAction(
    db,
    "getClientStatement",
    { client_id: "C1", ...payload },
    { user_id: "U1" },
  ) as Promise<Statement>;

async function debtRow(
  type: string,
  amountMinor: number,
  at: string,
  invoiceId: string | null = null,
  note: string | null = null,
) {
  await db.run(
    "INSERT INTO debt_txns (client_id, type, amount_minor, invoice_id, note, created_by, created_at) VALUES ('C1', ?, ?, ?, ?, 'U1', ?)",
    [type, amountMinor, invoiceId, note, at],
  );
}

/** A credit sale of two lines, 1,000 and 2,500, with a discount of 500. */
async function creditSale(
  id: string,
  number: number,
  at: string,
  extra: Record<string, unknown> = {},
) {
  await insertInvoice(db, {
    id,
    number,
    created_at: at,
    payment: "debt",
    client_id: "C1",
    discount_minor: 50_000,
    extra,
    lines: [
      {
        id: `${id}/A`,
        name: "رز",
        qty_milli: 2000,
        unit_price_minor: 50_000,
        modifiers: [{ name: "كيس", price: 0 }],
      },
      { id: `${id}/B`, name: "زيت", qty_milli: 1000, unit_price_minor: 250_000 },
    ],
  });
  await debtRow("debt", 300_000, at, id);
}

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await insertUser(db, "U1", "سامي");
  await insertClientRow(db, "C1", "أبو خالد");
});

describe("getClientStatement", () => {
  it("lists a credit sale's lines and its discount as one item", async () => {
    await creditSale("INV-1", 1001, "2026-03-02T10:00:00.000Z");
    const { rows, debit, closing } = await statement({});
    expect(rows).toEqual([
      expect.objectContaining({
        kind: "invoice",
        label: "فاتورة 1001",
        note: null,
        debit: 3000,
        credit: 0,
        balance: 3000,
        by: "سامي",
      }),
    ]);
    expect(rows[0].items).toEqual([
      { name: "رز", qty: 2, price: 500, total: 1000, extras: "+ كيس" },
      { name: "زيت", qty: 1, price: 2500, total: 2500, extras: null },
      { name: "خصم", qty: 0, price: null, total: -500, extras: null },
    ]);
    expect([debit, closing]).toEqual([3000, 3000]);
  });

  it("shows a partial return as its reversal with the returned line, and the sale's difference as one item", async () => {
    await creditSale("INV-1", 1001, "2026-03-02T10:00:00.000Z");
    const returnedAt = "2026-03-03T09:00:00.000Z";
    await db.run("UPDATE invoice_lines SET returned_qty_milli = 1000 WHERE id = 'INV-1/A'");
    await debtRow("reversal", -50_000, returnedAt, "INV-1", "ترجيع من فاتورة 1001: تالف");
    await writeAudit(db, "return", "invoice", "INV-1", "U1", returnedAt, {
      line_id: "INV-1/A",
      qty_milli: 1000,
      refund_minor: 50_000,
      reason: "تالف",
    });
    // A return of another time is not this reversal's.
    await writeAudit(db, "return", "invoice", "INV-1", "U1", "2026-03-04T09:00:00.000Z", {
      line_id: "INV-1/B",
      qty_milli: 1000,
    });

    const { rows, credit, closing } = await statement({});
    expect(rows[0].items.at(-1)).toEqual({
      name: "خصم وضريبة وتقريب",
      qty: 0,
      price: null,
      total: -500,
      extras: null,
    });
    expect(rows[1]).toMatchObject({
      kind: "reversal",
      label: "ترجيع من فاتورة 1001: تالف",
      note: null,
      credit: 500,
      balance: 2500,
    });
    expect(rows[1].items).toEqual([
      { name: "رز", qty: 1, price: null, total: null, extras: "+ كيس" },
    ]);
    expect([credit, closing]).toEqual([500, 2500]);
  });

  it("labels payments, plain debts, voids and amendments", async () => {
    await creditSale("INV-1", 1001, "2026-03-02T10:00:00.000Z");
    await debtRow("reversal", -300_000, "2026-03-02T11:00:00.000Z", "INV-1");
    await creditSale("INV-1-2", 1002, "2026-03-02T11:00:00.000Z", { amends_number: 1001 });
    await debtRow("payment", -100_000, "2026-03-05T10:00:00.000Z", null, "نقدًا");
    await debtRow("debt", 20_000, "2026-03-06T10:00:00.000Z", null, "دين قديم");
    const { rows } = await statement({});
    expect(rows.map((row) => [row.kind, row.label, row.note, row.items.length])).toEqual([
      ["invoice", "فاتورة 1001", null, 3],
      ["reversal", "إلغاء من فاتورة 1001", null, 0],
      ["invoice", "فاتورة 1002 (تعديل للفاتورة 1001)", null, 3],
      ["payment", "دفعة", "نقدًا", 0],
      ["debt", "دين", "دين قديم", 0],
    ]);
    expect(rows.map((row) => row.balance)).toEqual([3000, 0, 3000, 2000, 2200]);
  });

  it("starts from the balance before `from` and stops before `to`", async () => {
    await debtRow("debt", 100_000, "2026-02-20T10:00:00.000Z", null, "قديم");
    await debtRow("payment", -40_000, "2026-02-25T10:00:00.000Z");
    await debtRow("debt", 5_000, "2026-03-01T00:00:00.000Z");
    await debtRow("debt", 7_000, "2026-03-31T23:59:59.999Z");
    await debtRow("debt", 9_000, "2026-04-01T00:00:00.000Z");
    const march = await statement({
      from: "2026-03-01T00:00:00.000Z",
      to: "2026-04-01T00:00:00.000Z",
    });
    expect(march.opening).toBe(600);
    expect(march.rows.map((row) => row.balance)).toEqual([650, 720]);
    expect([march.debit, march.credit, march.closing]).toEqual([120, 0, 720]);
    const all = await statement({});
    expect([all.opening, all.rows.length, all.closing]).toEqual([0, 5, 810]);
  });

  it("refuses a client that does not exist", async () => {
    await expect(refusalOf(statement({ client_id: "NOPE" }))).resolves.toEqual({
      code: "CLIENT_NOT_FOUND",
      message: "الزبون غير موجود",
    });
  });

  it("reads the items of many invoices in one query", async () => {
    for (let i = 0; i < 30; i++)
      await creditSale(`INV-${i}`, 2000 + i, `2026-03-0${1 + (i % 9)}T10:00:00.000Z`);
    const reads: string[] = [];
    const counting: DbHandle = {
      ...db,
      all: (sql, params) => (reads.push(sql), db.all(sql, params)),
    };
    const rows = (await runAction(
      counting,
      "getClientStatement",
      { client_id: "C1" },
      { user_id: "U1" },
    )) as Statement;
    expect(rows.rows.every((row) => row.items.length === 3)).toBe(true);
    expect(reads.filter((sql) => sql.includes("invoice_lines"))).toHaveLength(1);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { insertClientRow, insertDebtRow, insertInvoice } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { foldClientInto, FOLDED_IN_NOTE, FOLDED_OUT_NOTE } from "./clientFold";

const driver = useHostDriver();
let db: DbHandle;
const NOW = "2026-03-02T10:00:00.000Z";

const accounts = () =>
  db.all(
    `SELECT c.id, c.archived, (SELECT COALESCE(SUM(amount_minor), 0) FROM debt_txns d
       WHERE d.client_id = c.id) AS balance FROM clients c ORDER BY c.id`,
  );
const invoiceClients = () => db.all("SELECT id, status, client_id FROM invoices ORDER BY id");

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await insertClientRow(db, "C-OFFLINE", "زبون جديد مشترك");
  const sale = (id: string, number: number) =>
    insertInvoice(db, {
      id,
      number,
      payment: "debt",
      client_id: "C-OFFLINE",
      created_at: "2026-03-01T09:00:00.000Z",
      lines: [{ name: "شاي", qty_milli: 1000, unit_price_minor: 13_000 }],
    });
  await sale("INV-POSTED", 20_001_001);
  await sale("INV-VOID", 20_001_002);
  await db.run("UPDATE invoices SET status = 'void' WHERE id = 'INV-VOID'");
  for (const [type, amount_minor] of [
    ["debt", 13_000],
    ["payment", -3_000],
  ] as const) {
    await insertDebtRow(db, {
      client_id: "C-OFFLINE",
      type,
      amount_minor,
      created_at: "2026-03-01T09:00:00.000Z",
    });
  }
});

describe("folding one customer's two accounts", () => {
  it("moves the balance and the live invoices into the account that stays, once", async () => {
    await foldClientInto(db, "C-OFFLINE", "C-MAIN", NOW);
    await foldClientInto(db, "C-OFFLINE", "C-MAIN", NOW);

    expect(await accounts()).toEqual([
      { id: "C-MAIN", archived: 0, balance: 10_000 },
      { id: "C-OFFLINE", archived: 1, balance: 0 },
    ]);
    // A void invoice is final and keeps the account it was written to.
    expect(await invoiceClients()).toEqual([
      { id: "INV-POSTED", status: "posted", client_id: "C-MAIN" },
      { id: "INV-VOID", status: "void", client_id: "C-OFFLINE" },
    ]);
    expect(
      await db.all(
        "SELECT client_id, type, amount_minor, note FROM debt_txns WHERE created_by = 'link'",
      ),
    ).toEqual([
      { client_id: "C-OFFLINE", type: "reversal", amount_minor: -10_000, note: FOLDED_OUT_NOTE },
      { client_id: "C-MAIN", type: "debt", amount_minor: 10_000, note: FOLDED_IN_NOTE },
    ]);
  });

  it("adds to an account the copy already holds, keeping its own name", async () => {
    await insertClientRow(db, "C-MAIN", "الاسم على الجهاز الرئيسي");
    await insertDebtRow(db, {
      client_id: "C-MAIN",
      type: "debt",
      amount_minor: 5_000,
      created_at: "2026-03-01T08:00:00.000Z",
    });
    await foldClientInto(db, "C-OFFLINE", "C-MAIN", NOW);
    expect(await accounts()).toEqual([
      { id: "C-MAIN", archived: 0, balance: 15_000 },
      { id: "C-OFFLINE", archived: 1, balance: 0 },
    ]);
    expect(await db.all("SELECT name FROM clients WHERE id = 'C-MAIN'")).toEqual([
      { name: "الاسم على الجهاز الرئيسي" },
    ]);
  });
});

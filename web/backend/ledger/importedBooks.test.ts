// The old program's invoices in the books: booked once at their figures of the import, and their
// returns, voids and amendments made here booked as any sale's.
import { beforeEach, describe, expect, it } from "vitest";
import { createDbHandle } from "../../storage/dbHandle";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, seedShop } from "../../test/invoiceChangeFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { importLegacyData } from "../import/legacyImport";
import { legacyFile } from "../testing/importTesting";

const driver = useHostDriver();
let db: DbHandle;
const bench = changeBench(() => db);
const { act } = bench;

const OLD_DAY = "2026-02-10";
const customer = "13:CL7";

/** Tea at 10 (bought at 6); three invoices of the old program on one day. */
const oldFile = legacyFile({
  products: [{ id: "TEA", name: "شاي", sell: 10, buy: 6 }],
  clients: [{ id: "CL7", name: "خالد" }],
  invoices: [
    {
      // Four sold, one of them returned in the old program: three came in.
      id: "CASH",
      payment: "cash",
      created_at: `${OLD_DAY}T08:00:00Z`,
      total: 30,
      profit: 5,
      items: [{ product_id: "TEA", name: "شاي", qty: 3, returned_qty: 1, price: 10, buy: 6 }],
    },
    {
      id: "CREDIT",
      payment: "debt",
      client_id: "CL7",
      created_at: `${OLD_DAY}T09:00:00Z`,
      total: 20,
      profit: 8,
      items: [{ product_id: "TEA", name: "شاي", qty: 2, price: 10, buy: 6 }],
    },
    {
      id: "NOBODY",
      payment: "debt",
      client_id: "CL-GONE",
      created_at: `${OLD_DAY}T10:00:00Z`,
      total: 10,
      profit: 4,
      items: [{ product_id: "TEA", name: "شاي", qty: 1, price: 10, buy: 6 }],
    },
  ],
  debt_txns: [{ client_id: "CL7", amount: 20, created_at: `${OLD_DAY}T09:00:00Z` }],
});

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await importLegacyData(db, oldFile, { user_id: "U1", now: "2026-03-01T06:00:00.000Z" });
  await seedShop(db);
});

type Lines = Array<[string, number, number]>;

async function journal(): Promise<Map<string, Lines>> {
  const answer = await act<{
    entries: Array<{ key: string; lines: Array<{ key: string; debit: number; credit: number }> }>;
  }>("getJournal", { limit: 2000 });
  return new Map(
    answer.entries.map((e) => [
      e.key,
      e.lines.map((l): Lines[number] => [l.key, l.debit, l.credit]),
    ]),
  );
}

async function balances(): Promise<Map<string, number>> {
  const { accounts } = await act<{ accounts: Array<{ key: string; balance: number }> }>(
    "getAccounts",
    {},
  );
  return new Map(accounts.map((a) => [a.key, a.balance]));
}

const returnOne = async (invoice: string) => {
  const [line] = await bench.lineIds(invoice);
  await act("returnLine", { invoice_id: invoice, line_id: line, qty: 1, reason: "تالف" });
  const [row] = await bench.rows<{ id: number }>(
    "SELECT id FROM audit_log WHERE action = 'return' AND entity_id = ? ORDER BY id DESC LIMIT 1",
    [invoice],
  );
  return `return:${row.id}`;
};
const voidIt = (invoice: string) =>
  act("mutateInvoice", { id: invoice, action: "void", upd: { void_reason: "خطأ" } });

describe("an invoice of the old program changed here", () => {
  it("keeps its import entry and books a return like any sale's: the refund out of the drawer, the goods' cost back", async () => {
    const key = await returnOne("CASH");
    const entries = await journal();
    // Its cost is its goods' as imported (three at 6), not the old program's total less profit.
    expect(entries.get("imported:CASH")).toEqual([
      ["11", 30, 0],
      ["41", 0, 30],
      ["51", 18, 0],
      ["31", 0, 18],
    ]);
    expect(entries.get(key)).toEqual([
      ["42", 10, 0],
      ["11", 0, 10],
      ["31", 6, 0],
      ["51", 0, 6],
    ]);
    const drawer = await act<{ cash_out: number }>("getDrawer", {});
    expect(drawer.cash_out).toBe(10);
  });

  it("leaves nothing of a credit sale on 41, 42, 51 or the customer after a return and a void, and the customer's account is its debt rows", async () => {
    const returned = await returnOne("CREDIT");
    await voidIt("CREDIT");
    const entries = await journal();
    expect(entries.get(returned)).toEqual([
      ["42", 10, 0],
      [customer, 0, 10],
      ["31", 6, 0],
      ["51", 0, 6],
    ]);
    expect(entries.get("void:CREDIT")).toEqual([
      ["41", 10, 0],
      [customer, 0, 10],
      ["31", 6, 0],
      ["51", 0, 6],
    ]);
    const [{ owed }] = await bench.rows<{ owed: number }>(
      "SELECT SUM(amount_minor) AS owed FROM debt_txns WHERE client_id = 'CL7'",
    );
    expect(owed).toBe(0);
    const after = await balances();
    expect(after.get(customer)).toBe(0);
    // Of the credit sale nothing is left: 40 of sales (less 10 of returns) are the other two's.
    expect([after.get("41"), after.get("42"), after.get("51")]).toEqual([-50, 10, 24]);
  });

  it("books an amendment as the old version's undoing and the revision as a sale made here", async () => {
    await act("amendInvoice", {
      id: "CASH",
      items: [{ product_id: "TEA", name: "شاي", qty: 2, price: 10 }],
    });
    const entries = await journal();
    expect(entries.get("amend:CASH")).toEqual([
      ["41", 30, 0],
      ["11", 0, 30],
      ["31", 18, 0],
      ["51", 0, 18],
    ]);
    // The revision copies the old version's extra fields, the import flag among them.
    expect(entries.get("sale:CASH-2")).toEqual([
      ["11", 20, 0],
      ["41", 0, 20],
      ["51", 12, 0],
      ["31", 0, 12],
    ]);
    expect(entries.has("imported:CASH-2")).toBe(false);
    expect([...entries.keys()].filter((key) => key.includes("CASH")).sort()).toEqual([
      "amend:CASH",
      "imported:CASH",
      "sale:CASH-2",
    ]);
  });

  it("takes a credit sale whose customer the file lacked back from earlier balances", async () => {
    await voidIt("NOBODY");
    expect((await journal()).get("void:NOBODY")).toEqual([
      ["41", 10, 0],
      ["32", 0, 10],
      ["31", 6, 0],
      ["51", 0, 6],
    ]);
    const trial = await act<{ debit: number; credit: number }>("getTrialBalance", {});
    expect(trial.debit).toBe(trial.credit);
  });

  it("never changes a past day's books, before or after a new start", async () => {
    const day = { from_day: OLD_DAY, to_day: OLD_DAY };
    const pastTrial = () => act("getTrialBalance", day);
    const pastStatement = () => act("getAccountStatement", { account: "1", ...day });
    const before = [await pastTrial(), await pastStatement()];
    await returnOne("CASH");
    await returnOne("CREDIT");
    await act("amendInvoice", {
      id: "CREDIT",
      items: [{ product_id: "TEA", name: "شاي", qty: 3, price: 10 }],
    });
    await voidIt("NOBODY");
    expect([await pastTrial(), await pastStatement()]).toEqual(before);
    db = createDbHandle(driver.invoke);
    expect([await pastTrial(), await pastStatement()]).toEqual(before);
  });
});

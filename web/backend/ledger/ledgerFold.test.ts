import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, seedShop } from "../../test/invoiceChangeFixture";
import { plainJournal } from "../../test/plainLedger";
import { insertInvoice } from "../../test/salesFixture";
import { openEmptyDatabase, openMigratedDatabase } from "../../test/testDatabase";
import { addBootIndexes } from "../../storage/bootIndexes";
import { migrate } from "../../storage/migrate";
import { isQueuedJob } from "../queues/queuedJob";
import { makeSerialQueue } from "../queues/serialQueue";
import { accountTotals, trialBalance } from "../../domain/ledger/statements";
import {
  attachLedgerQueue,
  dropLedgerFold,
  foldWhenIdle,
  ledgerFoldOf,
  withCurrentFold,
} from "./ledgerFold";
import { loadChart } from "./ledgerSources";

const driver = useHostDriver();
let db: DbHandle;
const bench = changeBench(() => db);
const { act, sell } = bench;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

/** The trial balance's rows as the backend answers them and as the long derivation has them. */
async function bothTrials() {
  const answered = await act<any>("getTrialBalance", {});
  const chart = await loadChart(db);
  const plain = trialBalance(chart, accountTotals((await plainJournal(db, null)) as never, null));
  return {
    answered: answered.rows.map((r: any) => [
      r.key,
      Math.round(r.debit * 100),
      Math.round(r.credit * 100),
    ]),
    plain: plain.rows.map((r) => [r.account.key, r.debit, r.credit]),
  };
}

const imported = (id: string, number: number, payment: "cash" | "debt") =>
  insertInvoice(db, {
    id,
    number,
    created_at: "2025-12-01T10:00:00.000Z",
    payment,
    client_id: payment === "debt" ? "CL1" : null,
    lines: [{ qty_milli: 2000, unit_price_minor: 5000, unit_cost_minor: 3000 }],
    extra: { imported: true },
  });

describe("the kept totals", () => {
  it("take in imported invoices made after the first fold, and keep one voided later beside its void", async () => {
    await imported("OLD-1", 1, "cash");
    await sell("INV-1001-AAA", [{ product_id: "A", qty: 1, price: 100 }]);
    let trials = await bothTrials();
    expect(trials.answered).toEqual(trials.plain);
    await imported("OLD-2", 2, "debt");
    await act("mutateInvoice", { id: "OLD-1", action: "void", upd: { void_reason: "مكرر" } });
    trials = await bothTrials();
    expect(trials.answered).toEqual(trials.plain);
    // The credit sale, booked against earlier balances.
    expect(trials.answered).toContainEqual(["32", 10000, 0]);
    // The voided cash sale stays on its day; its void pays the cash back today.
    expect(trials.answered.find((row: unknown[]) => row[0] === "11")).toEqual(["11", 20000, 10000]);
  });

  it("read a period's imported invoices through the boot index, which refuses no invoice", async () => {
    await addBootIndexes(db);
    await imported("OLD-1", 1, "cash");
    const period = { account: "11", from_day: "2025-11-30", to_day: "2025-12-02" };
    const statement = await act<any>("getAccountStatement", period);
    expect(statement.rows.map((r: any) => [r.key, r.debit])).toEqual([["imported:OLD-1", 100]]);
    // A sale whose extra text is unreadable is still written: the index skips it.
    await db.run(
      `INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct,
         vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at, extra_json)
       VALUES ('INV-1002-BAD', 1002, 'posted', 'cash', 100, 0, 0, 0, 0, 0, 100, 0, 'U1', ?, '{not json')`,
      ["2025-12-01T11:00:00.000Z"],
    );
    expect(await bench.rows("SELECT id FROM invoices WHERE id = 'INV-1002-BAD'")).toHaveLength(1);
  });

  it("stay as they were when a slice fails part way, so reading it again adds nothing twice", async () => {
    await sell("INV-1001-AAA", [{ product_id: "A", qty: 1, price: 100 }]);
    // A returned line whose cost overflows: replaying it fails after the sale's entry was made.
    await insertInvoice(db, {
      id: "INV-1002-BIG",
      number: 1002,
      created_at: "2026-01-10T09:00:00.000Z",
      lines: [
        {
          id: "BIG-L",
          qty_milli: 2000,
          returned_qty_milli: 1000,
          unit_price_minor: 1,
          unit_cost_minor: 10_000_000,
        },
      ],
    });
    await db.run(
      `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at) VALUES
         ('sale', 'invoice', 'INV-1002-BIG', 'U1', '{"total_minor":100}', '2026-01-10T09:00:00.000Z'),
         ('return', 'invoice', 'INV-1002-BIG', 'U1', '{"line_id":"BIG-L","qty_milli":1000,"refund_minor":1}',
          '2026-01-10T10:00:00.000Z')`,
    );
    await db.run("UPDATE invoice_lines SET qty_milli = 1000000000 WHERE id = 'BIG-L'");
    expect(await bench.refusal(act("getTrialBalance", {}))).toMatchObject({ code: "INVALID_QTY" });
    await db.run("UPDATE invoice_lines SET qty_milli = 2000 WHERE id = 'BIG-L'");
    const trials = await bothTrials();
    expect(trials.answered).toEqual(trials.plain);
    expect(trials.answered.find((row: unknown[]) => row[0] === "11")).toEqual(["11", 10100, 1]);
  });

  it("start again when the file under the handle is another one", async () => {
    await sell("INV-1001-AAA", [{ product_id: "A", qty: 1, price: 100 }]);
    await act("getTrialBalance", {});
    // The same handle now reaches a fresh file whose audit rows are others.
    await openEmptyDatabase(driver);
    await migrate(db);
    await seedShop(db);
    await sell("INV-1001-BBB", [{ product_id: "B", qty: 2, price: 50 }]);
    const trials = await bothTrials();
    expect(trials.answered).toEqual(trials.plain);
    expect(trials.answered.find((row: unknown[]) => row[0] === "41")).toEqual(["41", 0, 10000]);
  });

  it("start again when the shop's day start moves, so every day holds its own sales", async () => {
    await sell("INV-1001-AAA", [{ product_id: "A", qty: 1, price: 100 }]);
    await act("getTrialBalance", {});
    await act("upsertShop", { working_hours_start: "10:00", working_hours_end: "02:00" });
    const day = await act<any>("getTrialBalance", { from_day: "2026-03-01", to_day: "2026-03-01" });
    expect(day.debit).toBe(day.credit);
    expect(day.rows.find((r: any) => r.key === "41")).toMatchObject({ opening: 0, credit: 100 });
  });

  /** Six sales, and a main queue that notes each job it runs. */
  async function historyAndQueue() {
    for (let n = 0; n < 6; n++)
      await sell(`INV-100${n}-S${n}`, [{ product_id: "B", qty: 1, price: 50 }]);
    const queue = makeSerialQueue();
    const order: string[] = [];
    const mainQueue = <T>(job: () => Promise<T>) =>
      queue(async () => {
        order.push("job");
        return job();
      });
    attachLedgerQueue(db, mainQueue);
    return { order, mainQueue };
  }

  it("catch up a long history in slices, each its own main-queue job, with a sale in between", async () => {
    const { order, mainQueue } = await historyAndQueue();
    const first = await withCurrentFold(db, async () => "answered", 2);
    expect(isQueuedJob(first)).toBe(true);
    if (!isQueuedJob(first)) return;
    const answered = first.work();
    const sale = mainQueue(async () => {
      order.push("sale");
      await sell("INV-1010-LATE", [{ product_id: "B", qty: 1, price: 50 }]);
    });
    expect(await answered).toBe("answered");
    await sale;
    // The sale came in after the first slice, not after the whole fold.
    expect(order.indexOf("sale")).toBeLessThan(order.length - 2);
    expect(order.filter((entry) => entry === "job").length).toBeGreaterThan(3);
    expect(await withCurrentFold(db, async (fold) => fold.entryCount(null, null), 2)).toBe(7);
    expect(ledgerFoldOf(db).entryCount(null, null)).toBe(7);
  });

  it("start catching up at idle in slices, each its own job, and a request waits for that run", async () => {
    const { order, mainQueue } = await historyAndQueue();
    await mainQueue(() => foldWhenIdle(db, 2));
    const sale = mainQueue(async () => {
      order.push("sale");
      await sell("INV-1010-LATE", [{ product_id: "B", qty: 1, price: 50 }]);
    });
    const asked = await mainQueue(() =>
      withCurrentFold(db, async (fold) => fold.entryCount(null, null), 2),
    );
    await sale;
    expect(isQueuedJob(asked)).toBe(true);
    if (!isQueuedJob(asked)) return;
    expect(await asked.work()).toBe(7);
    // The idle job, one slice, then the sale's own job: it did not wait for the whole fold.
    expect(order.indexOf("sale")).toBe(3);
    expect(order.length).toBeGreaterThan(5);
  });

  it("started at idle, give way to the cashier: each slice waits for a quiet spell until a request hurries the rest", async () => {
    const { order, mainQueue } = await historyAndQueue();
    let spellEnds: (() => void) | null = null;
    attachLedgerQueue(db, mainQueue, {
      run: (job) =>
        mainQueue(async () => {
          order.push("idle slice");
          return job();
        }),
      quiet: () => new Promise<void>((wake) => (spellEnds = wake)),
    });
    const settle = () => new Promise((done) => setTimeout(done, 20));
    await mainQueue(() => foldWhenIdle(db, 2));
    await settle();
    expect(order).not.toContain("idle slice");

    spellEnds!();
    await settle();
    expect(order.filter((entry) => entry === "idle slice")).toHaveLength(1);
    expect(ledgerFoldOf(db).entryCount(null, null)).toBeLessThan(6);

    // No further quiet spell comes: the request's own slices finish the fold.
    const asked = await mainQueue(() =>
      withCurrentFold(db, async (fold) => fold.entryCount(null, null), 2),
    );
    if (!isQueuedJob(asked)) throw new Error("the request should have waited for the fold");
    expect(await asked.work()).toBe(6);
    expect(order.filter((entry) => entry === "idle slice")).toHaveLength(1);
  });

  it("leave a fold within a slice, or one already dropped, to the next request", async () => {
    const { order, mainQueue } = await historyAndQueue();
    await mainQueue(() => foldWhenIdle(db, 20));
    await mainQueue(async () => undefined);
    expect(order).toHaveLength(2);
    expect(ledgerFoldOf(db).entryCount(null, null)).toBe(0);

    await mainQueue(() => foldWhenIdle(db, 2));
    dropLedgerFold(db);
    await mainQueue(async () => undefined);
    // The one slice queued before the drop found the fold gone and read nothing.
    expect(order).toHaveLength(5);
    expect(ledgerFoldOf(db).entryCount(null, null)).toBe(0);
  });
});

// Random mixes of the shop's work through the real actions, on a shop that brought the old
// program's invoices along; after every step, and across restarts, each book the backend answers
// from its kept totals must equal the long derivation of test/plainLedger.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { subtreeKeys } from "../../domain/ledger/chart";
import {
  accountTotals,
  balanceSheet,
  incomeStatement,
  trialBalance,
} from "../../domain/ledger/statements";
import { addBootIndexes } from "../../storage/bootIndexes";
import { createDbHandle } from "../../storage/dbHandle";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { salePayload } from "../../test/postingFixture";
import { plainJournal } from "../../test/plainLedger";
import { seedPurchasing, SUPPLIER } from "../../test/supplierFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import { importLegacyData } from "../import/legacyImport";
import { legacyFile } from "../testing/importTesting";
import { loadChart } from "./ledgerSources";

const driver = useHostDriver();

type Step =
  | { kind: "sale"; payment: "cash" | "card" | "debt"; qty: number; hours: number; late: boolean }
  | { kind: "return"; pick: number; hours: number }
  | { kind: "void"; pick: number; hours: number }
  | { kind: "amend"; pick: number; qty: number; hours: number }
  | { kind: "debt"; amount: number; payment: boolean; hours: number }
  | { kind: "expense"; amount: number; category: string; hours: number }
  | { kind: "voidExpense"; pick: number; hours: number }
  | { kind: "drawer"; counted: number; hours: number }
  | { kind: "damage"; compensated: boolean; hours: number }
  | { kind: "voidDamage"; pick: number; hours: number }
  | { kind: "manual"; amount: number; hours: number }
  | { kind: "reverse"; pick: number; hours: number }
  | { kind: "restart"; hours: number };

/** An invoice of the old program: its lines net of its own returns, its figures as it kept them. */
interface OldInvoice {
  payment: "cash" | "card" | "debt" | "bank";
  /** A customer of the file, or one it lacks (the invoice then has none). */
  known: boolean;
  qty: number;
  returned: number;
  extra: number;
  vat: number;
  profit: number;
  void: boolean;
  days: number;
}

const oldInvoice: fc.Arbitrary<OldInvoice> = fc.record({
  payment: fc.constantFrom("cash" as const, "card" as const, "debt" as const, "bank" as const),
  known: fc.boolean(),
  qty: fc.integer({ min: 0, max: 3 }),
  returned: fc.integer({ min: 0, max: 2 }),
  extra: fc.integer({ min: 1, max: 2 }),
  vat: fc.integer({ min: 0, max: 5 }),
  profit: fc.integer({ min: -5, max: 30 }),
  void: fc.boolean(),
  days: fc.integer({ min: 0, max: 20 }),
});

/** The old program's file: tea and sugar, the customer CL2 with its debts, these invoices. */
function oldFile(invoices: OldInvoice[]) {
  return legacyFile({
    products: [
      { id: "TEA", name: "شاي", sell: 10, buy: 6 },
      { id: "SUGAR", name: "سكر", sell: 4, buy: 3 },
    ],
    clients: [{ id: "CL2", name: "أبو علي" }],
    invoices: invoices.map((old, n) => {
      const total = old.qty * 10 + old.extra * 4 + old.vat;
      return {
        id: `OLD-${n}`,
        status: old.void ? "void" : "posted",
        payment: old.payment,
        client_id: old.known ? "CL2" : "CL-GONE",
        created_at: new Date(
          Date.parse("2026-02-01T10:00:00.000Z") + old.days * 86_400_000,
        ).toISOString(),
        sub_total: total - old.vat,
        total,
        vat_amt: old.vat,
        profit: old.profit,
        items: [
          {
            product_id: "TEA",
            name: "شاي",
            qty: old.qty,
            returned_qty: old.returned,
            price: 10,
            buy: 6,
          },
          { product_id: "SUGAR", name: "سكر", qty: old.extra, price: 4, buy: 3 },
        ],
      };
    }),
    debt_txns: [
      { client_id: "CL2", type: "debt", amount: 75, created_at: "2026-02-02T09:00:00.000Z" },
      { client_id: "CL2", type: "payment", amount: 20, created_at: "2026-02-03T09:00:00.000Z" },
    ],
  });
}

const hours = fc.integer({ min: 0, max: 20 });
const pick = fc.nat(50);
const step: fc.Arbitrary<Step> = fc.oneof(
  {
    weight: 5,
    arbitrary: fc.record({
      kind: fc.constant("sale" as const),
      payment: fc.constantFrom("cash" as const, "card" as const, "debt" as const),
      qty: fc.integer({ min: 1, max: 4 }),
      hours,
      late: fc.boolean(),
    }),
  },
  { weight: 3, arbitrary: fc.record({ kind: fc.constant("return" as const), pick, hours }) },
  fc.record({ kind: fc.constant("void" as const), pick, hours }),
  {
    weight: 2,
    arbitrary: fc.record({
      kind: fc.constant("amend" as const),
      pick,
      qty: fc.integer({ min: 1, max: 5 }),
      hours,
    }),
  },
  fc.record({
    kind: fc.constant("debt" as const),
    amount: fc.integer({ min: 1, max: 900 }),
    payment: fc.boolean(),
    hours,
  }),
  fc.record({
    kind: fc.constant("expense" as const),
    amount: fc.integer({ min: 0, max: 500 }),
    category: fc.constantFrom("", " إيجار ", "كهرباء"),
    hours,
  }),
  fc.record({ kind: fc.constant("voidExpense" as const), pick, hours }),
  fc.record({
    kind: fc.constant("drawer" as const),
    counted: fc.integer({ min: 0, max: 3000 }),
    hours,
  }),
  fc.record({ kind: fc.constant("damage" as const), compensated: fc.boolean(), hours }),
  fc.record({ kind: fc.constant("voidDamage" as const), pick, hours }),
  fc.record({
    kind: fc.constant("manual" as const),
    amount: fc.integer({ min: 1, max: 700 }),
    hours,
  }),
  fc.record({ kind: fc.constant("reverse" as const), pick, hours }),
  fc.record({ kind: fc.constant("restart" as const), hours }),
);

const minor = (n: number) => Math.round(n * 100) + 0;

async function expectBooksAgree(
  db: DbHandle,
  act: (a: string, p?: unknown) => Promise<any>,
  days: string[],
) {
  const chart = await loadChart(db);
  const all = await plainJournal(db, null);
  for (const e of all) {
    expect(e.lines.reduce((s, l) => s + l.debit_minor - l.credit_minor, 0)).toBe(0);
  }
  // All time.
  const trial = await act("getTrialBalance", {});
  const expectedTrial = trialBalance(chart, accountTotals(all as never, null));
  expect(
    trial.rows.map((r: any) => [r.key, minor(r.opening), minor(r.debit), minor(r.credit)]),
  ).toEqual(expectedTrial.rows.map((r) => [r.account.key, r.opening, r.debit, r.credit]));
  expect(trial.debit).toBe(trial.credit);
  const sheet = await act("getBalanceSheet", {});
  const expectedSheet = balanceSheet(chart, accountTotals(all as never, null));
  expect(sheet.balanced).toBe(true);
  expect([minor(sheet.assets_total), minor(sheet.equity_total), minor(sheet.profit)]).toEqual([
    expectedSheet.assets_total + 0,
    expectedSheet.equity_total + 0,
    expectedSheet.profit + 0,
  ]);
  const income = await act("getIncomeStatement", {});
  expect(minor(income.profit)).toBe(minor(sheet.profit));
  const { accounts } = await act("getAccounts", {});
  const clientDebts = await db.all<{ client_id: string; sum: number }>(
    "SELECT client_id, SUM(amount_minor) AS sum FROM debt_txns GROUP BY client_id",
  );
  for (const { client_id, sum } of clientDebts) {
    expect(minor(accounts.find((a: any) => a.key === `13:${client_id}`).balance)).toBe(sum);
  }
  // A window of days, with openings.
  const [fromDay, toDay] = days;
  const period = await act("getTrialBalance", { from_day: fromDay, to_day: toDay });
  const to = await boundsOf(db, fromDay, toDay);
  const windowed = await plainJournal(db, to.to);
  const windowTotals = accountTotals(windowed as never, to.from);
  expect(
    period.rows.map((r: any) => [r.key, minor(r.opening), minor(r.debit), minor(r.credit)]),
  ).toEqual(
    trialBalance(chart, windowTotals).rows.map((r) => [
      r.account.key,
      r.opening,
      r.debit,
      r.credit,
    ]),
  );
  const periodIncome = await act("getIncomeStatement", { from_day: fromDay, to_day: toDay });
  expect(minor(periodIncome.profit)).toBe(incomeStatement(chart, windowTotals).profit);
  // Statements of a window, with openings: the assets, the expenses (with costs), the cash alone.
  for (const account of ["1", "3", "4", "5", "11", "13"]) {
    const statement = await act("getAccountStatement", {
      account,
      from_day: fromDay,
      to_day: toDay,
    });
    const keys = new Set(subtreeKeys(chart, account));
    let opening = 0;
    const rows: Array<[string, number, number]> = [];
    for (const e of windowed) {
      const d = e.lines.filter((l) => keys.has(l.account)).reduce((s, l) => s + l.debit_minor, 0);
      const c = e.lines.filter((l) => keys.has(l.account)).reduce((s, l) => s + l.credit_minor, 0);
      if (d === 0 && c === 0) continue;
      if (e.date < to.from!) opening += d - c;
      else rows.push([e.key, d, c]);
    }
    expect(minor(statement.opening)).toBe(opening);
    expect(statement.rows.map((r: any) => [r.key, minor(r.debit), minor(r.credit)])).toEqual(rows);
  }
  // The journal's newest entries with their lines, and its count.
  const journal = await act("getJournal", { limit: 5 });
  expect(journal.total).toBe(all.length);
  const shown = (lines: Array<{ key?: string; account?: string; debit: number; credit: number }>) =>
    lines.map((l) => [l.key ?? l.account, l.debit, l.credit]);
  expect(journal.entries.map((e: any) => [e.key, shown(e.lines)])).toEqual(
    all
      .slice(-5)
      .reverse()
      .map((e) => [
        e.key,
        shown(
          e.lines.map((l) => ({
            account: l.account,
            debit: l.debit_minor / 100,
            credit: l.credit_minor / 100,
          })),
        ),
      ]),
  );
}

async function boundsOf(db: DbHandle, fromDay: string, toDay: string) {
  const { dayRange } = await import("../../domain/dates");
  const { readDayStartMinute } = await import("../shop/readShopSettings");
  return dayRange(fromDay, toDay, await readDayStartMinute(db));
}

describe("the kept books against the long derivation", () => {
  it("agree after every step of random mixes", async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(oldInvoice, { maxLength: 4 }),
        fc.array(step, { minLength: 6, maxLength: 16 }),
        async (olds, steps) => {
          let db = await openMigratedDatabase(driver);
          await addBootIndexes(db);
          await importLegacyData(db, oldFile(olds), {
            user_id: "OWNER",
            now: "2026-03-01T04:00:00.000Z",
          });
          await seedPurchasing(db);
          let clock = Date.parse("2026-03-01T05:00:00.000Z");
          const iso = () => new Date(clock).toISOString();
          const act = (action: string, payload: unknown = {}, now = iso()) =>
            runAction(db, action, payload, { user_id: "OWNER", now: () => now });
          // The old program's invoices that came in posted change like any sale.
          const sales: string[] = olds.flatMap((old, n) =>
            old.void || old.qty + old.extra === 0 ? [] : [`OLD-${n}`],
          );
          await expectBooksAgree(db, act, ["2026-03-01", "2026-03-02"]);
          let n = 0;
          for (const s of steps) {
            clock += s.hours * 3_600_000;
            n++;
            try {
              if (s.kind === "sale") {
                const id = `INV-${1000 + n}-P${n}`;
                const when = s.late ? new Date(clock - 30 * 3_600_000).toISOString() : iso();
                await act(
                  "completeSaleFast",
                  salePayload(
                    id,
                    [
                      { product_id: "OIL", qty: s.qty, price: 2000 },
                      { product_id: "RICE", qty: 1, price: 15000 },
                    ],
                    { created_at: when, payment: s.payment },
                    s.payment === "debt" ? { debt_txn: { client_id: "CL2" } } : {},
                  ),
                  when,
                );
                sales.push(id);
              } else if (s.kind === "return" && sales.length) {
                const id = sales[s.pick % sales.length];
                const [line] = await db.all<{ id: string }>(
                  "SELECT id FROM invoice_lines WHERE invoice_id = ? AND qty_milli > returned_qty_milli ORDER BY position",
                  [id],
                );
                await act("returnLine", { invoice_id: id, line_id: line?.id, qty: 1, reason: "r" });
              } else if (s.kind === "void" && sales.length) {
                await act("mutateInvoice", {
                  id: sales[s.pick % sales.length],
                  action: "void",
                  upd: { void_reason: "v" },
                });
              } else if (s.kind === "amend" && sales.length) {
                const id = sales[s.pick % sales.length];
                const answer = (await act("amendInvoice", {
                  id,
                  items: [{ product_id: "OIL", name: "زيت", qty: s.qty, price: 2100 }],
                })) as any;
                sales.push(answer.invoice.id);
              } else if (s.kind === "debt") {
                await act("insertDebtTxn", {
                  client_id: "CL2",
                  type: s.payment ? "payment" : "debt",
                  amount: s.amount,
                  note: s.payment ? " نقدًا " : "",
                });
              } else if (s.kind === "expense") {
                await act("insertExpense", {
                  title: "مصروف",
                  amount: s.amount,
                  category: s.category,
                });
              } else if (s.kind === "voidExpense") {
                const rows = await db.all<{ id: string }>("SELECT id FROM expenses ORDER BY rowid");
                if (rows.length) await act("deleteExpense", { id: rows[s.pick % rows.length].id });
              } else if (s.kind === "drawer") {
                await act("countDrawer", {
                  counted: s.counted,
                  float_left: Math.min(100, s.counted),
                  holder_id: "OWNER",
                });
              } else if (s.kind === "damage") {
                await act("recordDamage", {
                  supplier_id: SUPPLIER,
                  compensated: s.compensated,
                  lines: [{ product_id: "OIL", qty: 1, cost: 1000 }],
                });
              } else if (s.kind === "voidDamage") {
                const rows = await db.all<{ id: string }>("SELECT id FROM damages ORDER BY number");
                if (rows.length)
                  await act("voidDamage", { id: rows[s.pick % rows.length].id, reason: "x" });
              } else if (s.kind === "manual") {
                await act("postJournalEntry", {
                  memo: "سحب",
                  lines: [
                    { account: "31", debit: s.amount },
                    { account: "12", credit: s.amount },
                  ],
                });
              } else if (s.kind === "restart") {
                // A new start of the backend: a new handle on the same file, whose books fold anew.
                db = createDbHandle(driver.invoke);
              } else if (s.kind === "reverse") {
                const rows = await db.all<{ id: number }>(
                  "SELECT id FROM journal_entries ORDER BY id",
                );
                if (rows.length)
                  await act("reverseJournalEntry", {
                    id: rows[s.pick % rows.length].id,
                    reason: "x",
                  });
              }
            } catch (error) {
              // A refused step (a second void, nothing left to return…) leaves the books as they were.
              if (!(error instanceof Error) || error.name !== "DomainError") throw error;
            }
            await expectBooksAgree(db, act, ["2026-03-01", "2026-03-02"]);
          }
        },
      ),
      { numRuns: 25 },
    );
  }, 300_000);
});

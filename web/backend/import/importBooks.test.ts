import { describe, expect, it, vi } from "vitest";
import { accountTotals, trialBalance } from "../../domain/ledger/statements";
import type { DbHandle } from "../../storage/dbHandle.types";
import { plainJournal } from "../../test/plainLedger";
import { loadChart } from "../ledger/ledgerSources";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { legacyFile } from "../testing/importTesting";

const oldFile = legacyFile({
  products: [{ id: "P1", name: "شاي", sell: 10, buy: 6 }],
  clients: [{ id: "CL1", name: "خالد" }],
  invoices: [
    {
      id: "I1",
      payment: "cash",
      created_at: "2025-12-01T08:00:00Z",
      total: 30,
      profit: 12,
      items: [{ product_id: "P1", name: "شاي", qty: 3, price: 10, buy: 6 }],
    },
    {
      id: "I2",
      payment: "debt",
      client_id: "CL1",
      created_at: "2025-12-02T08:00:00Z",
      total: 20,
      profit: 8,
      items: [{ product_id: "P1", name: "شاي", qty: 2, price: 10, buy: 6 }],
    },
    { id: "I3", status: "Cancelled", created_at: "2025-12-03T08:00:00Z", total: 10 },
  ],
  debt_txns: [{ client_id: "CL1", type: "payment", amount: 5 }],
  expenses: [{ id: "E1", title: "إيجار", amount: 50, created_at: "2025-12-04T00:00:00Z" }],
});

/** The trial balance as the backend answers it and as the long derivation has it, in hundredths. */
async function bothTrials(test: TestBackend) {
  const answered = (await test.call("db", { action: "getTrialBalance", payload: {} })) as {
    rows: Array<{ key: string; debit: number; credit: number }>;
  };
  const db = { all: (sql: string) => test.query(sql) } as DbHandle;
  const plain = trialBalance(
    await loadChart(db),
    accountTotals((await plainJournal(db, null)) as never, null),
  );
  return {
    answered: answered.rows.map((r) => [
      r.key,
      Math.round(r.debit * 100),
      Math.round(r.credit * 100),
    ]),
    plain: plain.rows.map((r) => [r.account.key, r.debit, r.credit]),
  };
}

describe("the books after an import", () => {
  it.each([
    [
      "the old program's file",
      async (test: TestBackend) => {
        const path = `${test.driver.dataDir}/old-export.json`;
        await test.driver.invoke("fs_write_text", { path, text: JSON.stringify(oldFile) });
        vi.spyOn(test.platform, "pickFile").mockResolvedValue(path);
        await test.call("importLegacy", {});
      },
    ],
    [
      "a customers' sheet with balances",
      (test: TestBackend) =>
        test.call("db", {
          action: "importClients",
          payload: {
            clients: [
              { name: "سمير", phone: "0933", balance: 75 },
              { name: "هالة", balance: -20 },
            ],
          },
        }),
    ],
  ])("equal the long derivation, though they were read before: %s", async (_case, importIt) => {
    const test = await startSetUpBackend();
    await bothTrials(test);
    await importIt(test);
    const trials = await bothTrials(test);
    expect(trials.answered).toEqual(trials.plain);
    expect(trials.answered.some(([, debit]) => debit !== 0)).toBe(true);
  });
});

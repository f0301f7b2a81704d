// The books on three years of a shop: the reports' generated books (booksSeed.mjs) plus suppliers'
// purchases, damaged goods and manual journal entries. Prints, for the first request after boot
// (the kept totals are folded then, in slices) and for later ones, the median and p99 of the
// ledger's reads, the page's memory, and how long a sale posted during the first request waited.
// Prints figures; asserts nothing.
//
//   node bench/ledger.mjs [--cache <folder>] [--runs <n>] [--invoices <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/. The cache folder
// (default: bench-cache in the build folder) holds the generated books, about 2 GB.
import { figureLine, sampleTimes } from "./benchFigures.mjs";
import { startBooksBench } from "./booksBench.mjs";

const { runs: RUNS, log, web, load, openCopy } = await startBooksBench();
const DAY_MS = 86_400_000;

/** Twenty suppliers; a purchase every day, a damage record every fourth day (every other one
 * not compensated, a tenth of those voided a day later), a manual entry every week. */
async function addPurchasing(run, startMs, endMs) {
  const days = Math.floor((endMs - startMs) / DAY_MS);
  const at = (expr) =>
    `strftime('%Y-%m-%dT%H:%M:%fZ', (${startMs} + (${expr}) * ${DAY_MS} + 36000000) / 1000.0, 'unixepoch')`;
  const seq = `WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ${days} - 1)`;
  await run(`${seq.replace(`${days} - 1`, "19")} INSERT INTO clients (id, name, phone, created_at, extra_json)
    SELECT 'SUP' || k, 'مورد ' || k, NULL, '2020-01-01T00:00:00.000Z', '{"type":"supplier"}' FROM n`);
  await run(`${seq} INSERT INTO purchases (id, number, supplier_id, total_minor, paid_minor, created_by, created_at)
    SELECT 'PU' || k, 1001 + k, 'SUP' || (k % 20), 0, 0, 'U-OWNER', ${at("k")} FROM n`);
  await run(`INSERT INTO purchase_lines (id, purchase_id, position, product_id, name, qty_milli, unit_cost_minor)
    SELECT pu.id || '-' || j.k, pu.id, j.k, p.id, p.name, 12000, p.cost_minor
    FROM purchases pu, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3) j
    JOIN products p ON p.rowid = 1 + ((pu.number * 7 + j.k * 13) % 5000)`);
  // Totals as the purchase would have stored them; the trigger allows no update, so rebuild.
  await run(
    "CREATE TEMP TABLE pt AS SELECT purchase_id, SUM((qty_milli * unit_cost_minor + 500) / 1000) AS t FROM purchase_lines GROUP BY purchase_id",
  );
  await run(`INSERT INTO supplier_txns (supplier_id, type, amount_minor, purchase_id, created_by, created_at)
    SELECT pu.supplier_id, 'purchase', pt.t, pu.id, 'U-OWNER', pu.created_at FROM purchases pu JOIN temp.pt ON pt.purchase_id = pu.id`);
  await run(`${seq} INSERT INTO damages (id, number, supplier_id, status, reason, compensated, total_minor, created_by, created_at, voided_at, voided_by, void_reason)
    SELECT 'DM' || k, 1001 + k, 'SUP' || (k % 20), CASE WHEN k % 20 = 2 THEN 'void' ELSE 'posted' END,
      'expired', k % 2, 150000, 'U-OWNER', ${at("k * 4")},
      CASE WHEN k % 20 = 2 THEN ${at("k * 4 + 1")} END, CASE WHEN k % 20 = 2 THEN 'U-OWNER' END,
      CASE WHEN k % 20 = 2 THEN 'خطأ' END
    FROM n WHERE k * 4 < ${days}`);
  await run(`INSERT INTO damage_lines (id, damage_id, position, product_id, name, qty_milli, unit_cost_minor)
    SELECT d.id || '-1', d.id, 1, p.id, p.name, 1000, 150000 FROM damages d JOIN products p ON p.rowid = 1 + (d.number % 5000)`);
  await run(`${seq} INSERT INTO journal_entries (date, memo, created_by, created_at)
    SELECT ${at("k * 7")}, 'سحب صاحب المحل', 'U-OWNER', ${at("k * 7")} FROM n WHERE k * 7 < ${days}`);
  await run(`INSERT INTO journal_lines (entry_id, account, debit_minor, credit_minor)
    SELECT id, '31', 2500000, 0 FROM journal_entries UNION ALL SELECT id, '12', 0, 2500000 FROM journal_entries ORDER BY 1`);
}

const { salePayload } = await load("/test/postingFixture.ts");
const { driver, db } = await openCopy({
  name: "ledger-run",
  async prepare(invoke) {
    const run = (sql) => invoke("db_run", { sql, params: [] });
    const [span] = await invoke("db_all", {
      sql: "SELECT MIN(created_at) AS first, MAX(created_at) AS last FROM invoices",
      params: [],
    });
    await run("BEGIN IMMEDIATE");
    await addPurchasing(run, Date.parse(span.first), Date.parse(span.last));
    await run("COMMIT");
  },
});
try {
  const [counts] = await driver.invoke("db_all", {
    sql: `SELECT (SELECT COUNT(*) FROM invoices) AS invoices, (SELECT COUNT(*) FROM audit_log) AS audit,
            (SELECT COUNT(*) FROM purchases) AS purchases, (SELECT COUNT(*) FROM damages) AS damages,
            (SELECT COUNT(*) FROM journal_entries) AS manual, (SELECT MAX(created_at) FROM invoices) AS newest,
            (SELECT id FROM products WHERE track_stock = 0 OR qty_milli > 100000 LIMIT 1) AS product`,
    params: [],
  });
  log(
    `books: ${counts.invoices} invoices, ${counts.audit} audit rows, ${counts.purchases} purchases, ` +
      `${counts.damages} damage records, ${counts.manual} manual entries`,
  );

  // The first request after boot folds three years; a sale posted meanwhile waits at most a slice.
  const heapBefore = process.memoryUsage().heapUsed;
  const firstStart = performance.now();
  const first = db("getTrialBalance", {});
  let saleWait = 0;
  const sale = (async () => {
    await new Promise((resolveSoon) => setTimeout(resolveSoon, 300));
    const start = performance.now();
    await db(
      "completeSaleFast",
      salePayload(`INV-9${Date.now() % 100000}-BNC`, [
        { product_id: counts.product, qty: 1, price: 10 },
      ]),
    );
    saleWait = performance.now() - start;
  })();
  const trial = await first;
  const firstMs = performance.now() - firstStart;
  await sale;
  log(
    `first getTrialBalance (all time) after boot: ${firstMs.toFixed(0)} ms; debit ${trial.debit} = credit ${trial.credit}`,
  );
  log(`a sale posted during it waited ${saleWait.toFixed(1)} ms`);

  const newest = new Date(counts.newest);
  const day = (ms) => new Date(ms).toISOString().slice(0, 10);
  const monthFrom = day(
    Date.UTC(newest.getUTCFullYear(), newest.getUTCMonth() - 1, 1),
  );
  const monthTo = day(
    Date.UTC(newest.getUTCFullYear(), newest.getUTCMonth(), 0),
  );
  const yearFrom = day(
    Date.UTC(newest.getUTCFullYear() - 1, newest.getUTCMonth(), 1),
  );
  const cases = [
    ["getTrialBalance (all time)", "getTrialBalance", {}],
    [
      "getTrialBalance (one month)",
      "getTrialBalance",
      { from_day: monthFrom, to_day: monthTo },
    ],
    ["getBalanceSheet", "getBalanceSheet", {}],
    [
      "getIncomeStatement (one year)",
      "getIncomeStatement",
      { from_day: yearFrom, to_day: monthTo },
    ],
    ["getAccounts", "getAccounts", {}],
    ["getJournal (300 entries)", "getJournal", { limit: 300 }],
    [
      "getAccountStatement (cash, one month)",
      "getAccountStatement",
      { account: "11", from_day: monthFrom, to_day: monthTo },
    ],
  ];
  for (const [label, action, payload] of cases) {
    log(
      figureLine(label, await sampleTimes(RUNS, 2, () => db(action, payload))),
    );
  }
  log(
    figureLine(
      "a one-line cash sale alone (for comparison)",
      await sampleTimes(10, 1, (i) =>
        db(
          "completeSaleFast",
          salePayload(`INV-9${i}${Date.now() % 100000}-ALN`, [
            { product_id: counts.product, qty: 1, price: 10 },
          ]),
        ),
      ),
    ),
  );
  const sheet = await db("getBalanceSheet", {});
  const statement = await db("getAccountStatement", cases.at(-1)[2]);
  log(
    `balance sheet balanced: ${sheet.balanced}; cash statement rows for the month: ${statement.rows.length}`,
  );
  globalThis.gc?.();
  log(
    `page heap: ${(process.memoryUsage().heapUsed / 2 ** 20).toFixed(0)} MiB (before the first request ${(heapBefore / 2 ** 20).toFixed(0)} MiB)`,
  );
} finally {
  await driver.close();
  await web.close();
}

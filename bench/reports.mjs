// Period reports and the cash drawer on three years of books: 1,000,000 invoices with their
// lines and audit rows, returns, voids, amendments, credit sales and debts, expenses and a
// drawer count every evening (booksSeed.mjs; generated once and kept in the cache folder).
// Prints the median and p99 of getReport for a day, a week and a month (the last full ones and
// the current ones) and of getDrawer, and the file's size. Prints figures; asserts nothing.
//
//   node bench/reports.mjs [--cache <folder>] [--runs <n>] [--invoices <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/. The cache folder
// (default: bench-cache in the build folder) holds the generated books, about 2 GB.
import { statSync } from "node:fs";
import { join } from "node:path";
import { figureLine, sampleTimes } from "./benchFigures.mjs";
import { startBooksBench } from "./booksBench.mjs";

const { runs: RUNS, log, web, openCopy } = await startBooksBench();
// The reports alone: the books' fold, which the program starts when idle, stays off here.
const { dataDir, driver, db } = await openCopy({
  name: "reports-run",
  options: { idleLedgerFold: false },
});
try {
  const [counts] = await driver.invoke("db_all", {
    sql: `SELECT (SELECT COUNT(*) FROM invoices) AS invoices, (SELECT COUNT(*) FROM invoice_lines) AS lines,
            (SELECT COUNT(*) FROM audit_log) AS audit, (SELECT COUNT(*) FROM expenses) AS expenses,
            (SELECT COUNT(*) FROM drawer_counts) AS counts, (SELECT MAX(created_at) FROM invoices) AS newest`,
    params: [],
  });
  log(`books: ${counts.invoices} invoices, ${counts.lines} lines, ${counts.audit} audit rows, ` +
    `${counts.expenses} expenses, ${counts.counts} drawer counts; newest sale ${counts.newest}`);
  log(`file: ${(statSync(join(dataDir, "dafrel.db")).size / 2 ** 30).toFixed(2)} GB`);

  // The last full periods before the newest sale, and the periods holding it.
  const newest = new Date(counts.newest);
  const dayBefore = new Date(newest.getTime() - 86_400_000).toISOString().slice(0, 10);
  const weekBefore = new Date(newest.getTime() - 7 * 86_400_000).toISOString().slice(0, 10);
  const monthBefore = new Date(Date.UTC(newest.getUTCFullYear(), newest.getUTCMonth() - 1, 15)).toISOString().slice(0, 10);
  const cases = [
    ["getReport day (a full day)", { period: "day", day: dayBefore }],
    ["getReport week (a full week)", { period: "week", day: weekBefore }],
    ["getReport month (a full month)", { period: "month", day: monthBefore }],
    ["getReport day (the newest)", { period: "day", day: counts.newest.slice(0, 10) }],
    ["getReport month (the newest)", { period: "month", day: counts.newest.slice(0, 10) }],
  ];
  for (const [label, payload] of cases) {
    const report = await db("getReport", payload);
    log(figureLine(label, await sampleTimes(RUNS, 2, () => db("getReport", payload)),
      `  ${report.invoices} invoices, ${report.top.length} top, ${report.cashiers.length} cashiers`));
  }
  const drawer = await db("getDrawer", { device_no: 0 });
  log(figureLine("getDrawer (main till)", await sampleTimes(RUNS, 2, () => db("getDrawer", { device_no: 0 })),
    `  since ${drawer.since_kind} ${drawer.since}, ${drawer.by_user.length} users`));
  log(figureLine("getDrawerCounts (50)", await sampleTimes(RUNS, 2, () => db("getDrawerCounts", { limit: 50 }))));
} finally {
  await driver.close();
  await web.close();
}

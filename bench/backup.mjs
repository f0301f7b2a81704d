// A backup of a year of sales (about 150 MB) through the real backend and host: the snapshot
// (VACUUM INTO), its check (db_verify) and the whole backupNow, then a cash sale posted while a
// backup runs, to show how long the sale waits. Prints figures; asserts nothing.
//
//   node bench/backup.mjs [--dir <data folder>] [--invoices <n>] [--rounds <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/, and the web
// packages installed in web/node_modules. The data folder decides what the disk costs: give a
// folder on the disk the till would use (the default is the system's temporary folder).
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: {
    dir: { type: "string" },
    invoices: { type: "string", default: "100000" },
    rounds: { type: "string", default: "3" },
  },
});
const INVOICES = Number(options.invoices);
const ROUNDS = Number(options.rounds);
const LINES_PER_SALE = 5;
const YEAR_SECONDS = 365 * 24 * 3600;

const web = await startWebLoader();
const load = web.load;
const { createDbHandle } = await load("/storage/dbHandle.ts");
const { migrate } = await load("/storage/migrate.ts");
const { createPlatform } = await load("/boot/platform.ts");
const { createBackend } = await load("/backend/createBackend.ts");
const { insertStockedProduct, salePayload } = await load("/test/postingFixture.ts");

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const millis = (ms) => `${ms.toFixed(1)} ms`;
const megabytes = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

async function timed(work) {
  const start = performance.now();
  const value = await work();
  return { value, ms: performance.now() - start, start, end: performance.now() };
}

/** A year of five-line sales with their stock movements and audit rows, written with SQL. */
async function seedYearOfSales(db, products) {
  for (const product of products) await insertStockedProduct(db, product);
  await db.transaction(async () => {
    const numbers = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1)";
    await db.run(
      `${numbers} INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct, vat_minor,
         rounding_step_minor, rounding_minor, total_minor, profit_minor, notes, created_by, created_at, extra_json)
       SELECT printf('INV-%d-%s', 1001 + k, upper(hex(randomblob(2)))), 1001 + k, 'posted',
         CASE k % 7 WHEN 0 THEN 'card' WHEN 1 THEN 'wallet' ELSE 'cash' END, 15250, 0, 0, 0, 0, 0, 15250, 6250,
         CASE WHEN k % 11 = 0 THEN 'بدون بصل، توصيل للطاولة' END, 'U1',
         strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', '+' || (k * ? / ?) || ' seconds'), '{"order_type":"takeaway"}' FROM n`,
      [INVOICES, YEAR_SECONDS, INVOICES],
    );
    await db.run(
      `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit, qty_milli, unit_price_minor, unit_cost_minor)
       SELECT i.id || '/' || p.k, i.id, p.k, 'P' || (p.k + 1), 'صنف رقم ' || (p.k + 1), '62' || (1000 + p.k), 'قطعة',
         1000, 1000 * (p.k + 1) + 50, 600 * (p.k + 1)
       FROM invoices i, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) p`,
    );
    await db.run(
      `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
       SELECT l.product_id, -l.qty_milli, 'sale', l.invoice_id, l.id, 'U1', i.created_at
       FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id`,
    );
    await db.run(
      `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
       SELECT 'sale', 'invoice', id, 'U1',
         '{"number":' || number || ',"total_minor":15250,"discount_minor":0,"payment":"' || payment || '","lines":5}', created_at
       FROM invoices`,
    );
    await db.run("INSERT INTO counters (name, value) VALUES ('invoice', ?)", [1000 + INVOICES]);
  });
}

const dataDir = mkdtempSync(join(options.dir ?? tmpdir(), "dafrel-bench-"));
const driver = startDriver(dataDir);
try {
  const products = Array.from({ length: LINES_PER_SALE }, (_, i) => ({
    id: `P${i + 1}`,
    name: `صنف رقم ${i + 1}`,
    price_minor: 1_000 * (i + 1) + 50,
    cost_minor: 600 * (i + 1),
    qty_milli: 1_000_000_000,
  }));
  const livePath = join(dataDir, "dafrel.db");
  const seeding = await timed(async () => {
    await driver.invoke("db_open", { path: livePath });
    const db = createDbHandle(driver.invoke);
    await migrate(db);
    await seedYearOfSales(db, products);
    await db.close();
  });

  const platform = await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });
  const backend = await createBackend(platform);
  const call = async (op, payload = {}) => {
    const result = await backend.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  };
  await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" });

  let saleNumber = 0;
  const lines = products.map((product, i) => ({ product_id: product.id, name: product.name, qty: i + 1, price: product.price_minor / 100 }));
  const postSale = async () => {
    saleNumber += 1;
    const id = `INV-${2_000_000 + saleNumber}-B${saleNumber.toString(36).toUpperCase()}`;
    const answer = await call("db", { action: "completeSaleFast", payload: salePayload(id, lines) });
    if (answer.duplicate || answer.invoice.items.length !== LINES_PER_SALE) throw new Error(`sale ${id} was not posted`);
  };

  // A sale alone, for the baseline (after a few to warm the statement cache).
  for (let n = 0; n < 5; n++) await postSale();
  const saleAlone = [];
  for (let n = 0; n < 20; n++) saleAlone.push((await timed(postSale)).ms);

  // The two host steps of a snapshot on their own, outside the backend.
  const probe = join(dataDir, "probe.db");
  const vacuum = await timed(() => platform.vacuumInto(livePath, probe));
  const verify = await timed(() => platform.verifyDb(probe));
  const snapshotBytes = statSync(probe).size;
  rmSync(probe);

  const rounds = [];
  for (let round = 0; round < ROUNDS; round++) {
    // Distinct snapshot names: the backend names them by its clock.
    await new Promise((wait) => setTimeout(wait, 5));
    const backup = timed(() => call("backupNow"));
    // The sale is sent once the snapshot is under way, as a cashier would during a backup.
    await new Promise((wait) => setTimeout(wait, 50));
    const sale = await timed(postSale);
    const done = await backup;
    rounds.push({ backup: done.ms, saleWait: sale.ms, afterBackup: sale.end - done.end });
  }

  const liveBytes = statSync(livePath).size;
  console.log(`database: ${INVOICES} invoices over a year (${INVOICES * LINES_PER_SALE} lines), ${megabytes(liveBytes)} live, snapshot ${megabytes(snapshotBytes)}; seeded in ${seconds(seeding.ms)}; folder ${dataDir}`);
  console.log(`snapshot (db_vacuum_into): ${seconds(vacuum.ms)}`);
  console.log(`its check (db_verify: integrity_check and invoice count): ${seconds(verify.ms)}`);
  console.log(`backupNow (snapshot, check, rename, prune), median of ${ROUNDS}: ${seconds(median(rounds.map((r) => r.backup)))}`);
  console.log(`5-line cash sale via completeSaleFast alone: median ${millis(median(saleAlone))}`);
  console.log("a sale sent 50 ms into a backup:");
  for (const [i, r] of rounds.entries()) {
    console.log(
      `  round ${i + 1}: backup ${seconds(r.backup)}, sale answered after ${seconds(r.saleWait)}, ` +
        `${millis(r.afterBackup)} after the backup finished (the sale alone takes ${millis(median(saleAlone))})`,
    );
  }
} finally {
  await driver.close();
  await web.close();
  rmSync(dataDir, { recursive: true, force: true });
}

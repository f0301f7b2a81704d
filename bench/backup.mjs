// Backups on two shops through the real backend and host: a year of sales (about 150 MB) and the
// large shop of large-shop.mjs (a million invoices, about 1.4 GB, reusing its cache). For each it
// times backupNow with its snapshot (db_vacuum_into) and check (db_verify) as the run itself makes
// them, and how long a cash sale sent 50 ms into a backup waits for its answer (median and worst of
// the rounds; the snapshot reads on a connection of its own, so the sale should not wait for it).
// Prints figures; asserts nothing.
//
//   node bench/backup.mjs [--shop year|large|both] [--dir <data folder>] [--cache <folder>]
//                         [--invoices <n>] [--rounds <n>] [--large-rounds <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/, and the web
// packages installed in web/node_modules. The data folder decides what the disk costs: give a
// folder on the disk the till would use (the default is the system's temporary folder). The large
// shop is generated once into the cache folder (default: bench-cache in the build folder).
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy, SHOP } from "./largeShopSeed.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    shop: { type: "string", default: "both" },
    dir: { type: "string" },
    cache: { type: "string", default: join(buildDir, "bench-cache") },
    invoices: { type: "string", default: "100000" },
    rounds: { type: "string", default: "5" },
    "large-rounds": { type: "string", default: "3" },
  },
});
const INVOICES = Number(options.invoices);
const LINES_PER_SALE = 5;
const YEAR_SECONDS = 365 * 24 * 3600;
const SALE_DELAY_MS = 50;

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

// The sale's products, with stock enough for every round.
const products = Array.from({ length: LINES_PER_SALE }, (_, i) => ({
  id: `BENCH-P${i + 1}`,
  name: `صنف الاختبار ${i + 1}`,
  price_minor: 1_000 * (i + 1) + 50,
  cost_minor: 600 * (i + 1),
  qty_milli: 1_000_000_000,
}));

/** A year of five-line sales with their stock movements and audit rows, written with SQL. */
async function seedYearOfSales(db) {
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
       SELECT i.id || '/' || p.k, i.id, p.k, 'BENCH-P' || (p.k + 1), 'صنف الاختبار ' || (p.k + 1), '62' || (1000 + p.k), 'قطعة',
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

/** Opens the live file alone, migrates it, writes the sale's products and `fill`, closes it. */
async function prepareFile(dataDir, fill) {
  const driver = startDriver(dataDir);
  try {
    await driver.invoke("db_open", { path: join(dataDir, "dafrel.db") });
    const db = createDbHandle(driver.invoke);
    await migrate(db);
    for (const product of products) await insertStockedProduct(db, product);
    await fill(db);
    await db.all("PRAGMA wal_checkpoint(TRUNCATE)");
    await db.close();
  } finally {
    await driver.close();
  }
}

/** Backups and sales on the shop in `dataDir`, through the backend over a fresh host. */
async function measure(label, dataDir, rounds, signIn) {
  const driver = startDriver(dataDir);
  // The run's own host steps, timed as the backup makes them.
  const steps = [];
  const invoke = async (cmd, args) => {
    if (cmd !== "db_vacuum_into" && cmd !== "db_verify") return driver.invoke(cmd, args);
    const step = await timed(() => driver.invoke(cmd, args));
    steps.push({ cmd, ms: step.ms, end: step.end });
    return step.value;
  };
  try {
    const platform = await createPlatform({ invoke, shell: () => Promise.reject("no windows here") });
    const backend = await createBackend(platform);
    const call = async (op, payload = {}) => {
      const result = await backend.invoke(op, payload);
      if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
      return result.data;
    };
    await signIn(call);

    let saleNumber = 0;
    const lines = products.map((product, i) => ({ product_id: product.id, name: product.name, qty: i + 1, price: product.price_minor / 100 }));
    const postSale = async () => {
      saleNumber += 1;
      const id = `INV-${8_000_000 + saleNumber}-B${saleNumber.toString(36).toUpperCase()}`;
      const answer = await call("db", { action: "completeSaleFast", payload: salePayload(id, lines) });
      if (answer.duplicate || answer.invoice.items.length !== LINES_PER_SALE) throw new Error(`sale ${id} was not posted`);
    };

    // A sale alone, for the baseline (after a few to warm the statement cache).
    for (let n = 0; n < 5; n++) await postSale();
    const saleAlone = [];
    for (let n = 0; n < 20; n++) saleAlone.push((await timed(postSale)).ms);

    const results = [];
    for (let round = 0; round < rounds; round++) {
      // Distinct snapshot names: the backend names them by its clock.
      await new Promise((wait) => setTimeout(wait, 5));
      steps.length = 0;
      const backup = timed(() => call("backupNow"));
      // The sale is sent once the snapshot is under way, as a cashier would during a backup.
      await new Promise((wait) => setTimeout(wait, SALE_DELAY_MS));
      const sale = await timed(postSale);
      const done = await backup;
      const stepMs = (cmd) => steps.filter((step) => step.cmd === cmd).reduce((sum, step) => sum + step.ms, 0);
      const snapshotEnd = steps.find((step) => step.cmd === "db_vacuum_into").end;
      results.push({
        backup: done.ms,
        snapshot: stepMs("db_vacuum_into"),
        check: stepMs("db_verify"),
        saleWait: sale.ms,
        // What the sale waited beyond the snapshot: the check's share of its wait, if any.
        afterSnapshot: sale.end - snapshotEnd,
        size: statSync(done.value.internal.path).size,
      });
    }

    const alone = median(saleAlone);
    const waits = results.map((r) => r.saleWait);
    console.log(`\n${label}: live file ${megabytes(statSync(join(dataDir, "dafrel.db")).size)}, snapshot ${megabytes(results[0].size)}`);
    console.log(`  5-line cash sale via completeSaleFast alone: median ${millis(alone)}`);
    console.log(
      `  a sale sent ${SALE_DELAY_MS} ms into a backup waited: median ${millis(median(waits))}, worst ${millis(Math.max(...waits))} ` +
        `of ${rounds} rounds, beside a snapshot (db_vacuum_into) of median ${seconds(median(results.map((r) => r.snapshot)))}`,
    );
    console.log(`  median of ${rounds}: backupNow ${seconds(median(results.map((r) => r.backup)))}, ` +
      `check (db_verify) ${seconds(median(results.map((r) => r.check)))}`);
    for (const [i, r] of results.entries()) {
      // Negative when the sale was answered before the snapshot ended.
      console.log(
        `  round ${i + 1}: backupNow ${seconds(r.backup)} (snapshot ${seconds(r.snapshot)}, check ${seconds(r.check)}); ` +
          `a sale sent ${SALE_DELAY_MS} ms in was answered after ${millis(r.saleWait)}, ` +
          `${millis(r.afterSnapshot)} from the snapshot's end (the sale alone takes ${millis(alone)})`,
      );
    }
  } finally {
    await driver.close();
  }
}

try {
  if (options.shop === "year" || options.shop === "both") {
    const dataDir = mkdtempSync(join(options.dir ?? tmpdir(), "dafrel-bench-"));
    try {
      const seeding = await timed(() => prepareFile(dataDir, seedYearOfSales));
      console.log(`one-year shop: ${INVOICES} invoices over a year (${INVOICES * LINES_PER_SALE} lines), seeded in ${seconds(seeding.ms)}; folder ${dataDir}`);
      await measure("one-year shop", dataDir, Number(options.rounds), (call) =>
        call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" }),
      );
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  }
  if (options.shop === "large" || options.shop === "both") {
    const log = (text) => console.log(text);
    const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load, log });
    const dataDir = join(options.cache, "backup-run");
    try {
      await freshCopy({ base, dataDir, startDriver, load });
      await prepareFile(dataDir, async () => undefined);
      console.log(`\nlarge shop: ${SHOP.products} products, ${SHOP.invoices}+ invoices over ${SHOP.years} years; folder ${dataDir}`);
      await measure("large shop", dataDir, Number(options["large-rounds"]), async (call) => {
        const [owner] = (await call("auth.status")).users;
        await call("auth.login", { user_id: owner.id, pin: SHOP.ownerPin });
      });
    } finally {
      rmSync(dataDir, { recursive: true, force: true });
    }
  }
} finally {
  await web.close();
}

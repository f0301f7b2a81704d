// Posting a 5-line cash sale through the host's stdio driver on a database that already holds
// 100,000 invoices: median and p99 time per sale, and the host round trips one sale takes.
// Prints figures; asserts nothing.
//
//   node bench/sale-posting.mjs [--dir <data folder>] [--sales <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/, and the web
// packages installed in web/node_modules. The data folder decides what an fsync costs: give a
// folder on the disk the till would use (the default is the system's temporary folder).
import { mkdtempSync, rmSync, statfsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: { dir: { type: "string" }, sales: { type: "string", default: "500" } },
});
const SEED_INVOICES = 100_000;
const LINES_PER_SALE = 5;
const SALES = Number(options.sales);
const WARM_UP = 20;

const web = await startWebLoader();
const load = web.load;
const { createDbHandle } = await load("/storage/dbHandle.ts");
const { migrate } = await load("/storage/migrate.ts");
const { runAction } = await load("/backend/actions/runAction.ts");
const { insertStockedProduct, salePayload } = await load("/test/postingFixture.ts");

const dataDir = mkdtempSync(join(options.dir ?? tmpdir(), "dafrel-bench-"));
const driver = startDriver(dataDir);
let roundTrips = 0;
const counted = (cmd, args) => {
  roundTrips += 1;
  return driver.invoke(cmd, args);
};

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}
const ms = (n) => `${n.toFixed(2)} ms`;

try {
  await driver.invoke("db_open", { path: join(dataDir, "dafrel.db") });
  const db = createDbHandle(counted);
  await migrate(db);

  const products = Array.from({ length: LINES_PER_SALE }, (_, i) => ({
    id: `P${i + 1}`,
    name: `صنف ${i + 1}`,
    price_minor: 1_000 * (i + 1) + 50,
    cost_minor: 600 * (i + 1),
    qty_milli: 1_000_000_000,
  }));
  for (const product of products) await insertStockedProduct(db, product);

  // The history: invoices with five lines, their stock movements and audit rows, numbered 1001 up.
  const seedStart = performance.now();
  await db.transaction(async () => {
    const numbers = "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ? - 1)";
    await db.run(
      `${numbers} INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct, vat_minor,
         rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at, extra_json)
       SELECT 'INV-' || (1001 + k) || '-OLD', 1001 + k, 'posted', 'cash', 15250, 0, 0, 0, 0, 0, 15250, 6250, 'U1',
         strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', '+' || (k * 300) || ' seconds'), '{}' FROM n`,
      [SEED_INVOICES],
    );
    await db.run(
      `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, qty_milli, unit_price_minor, unit_cost_minor)
       SELECT i.id || '/' || p.k, i.id, p.k, 'P' || (p.k + 1), 'صنف', 1000, 1000 * (p.k + 1) + 50, 600 * (p.k + 1)
       FROM invoices i, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) p`,
    );
    await db.run(
      `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
       SELECT l.product_id, -l.qty_milli, 'sale', l.invoice_id, l.id, 'U1', i.created_at
       FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id`,
    );
    await db.run(
      `INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
       SELECT 'sale', 'invoice', id, 'U1', '{"number":' || number || ',"total_minor":15250,"payment":"cash"}', created_at FROM invoices`,
    );
    await db.run("INSERT INTO counters (name, value) VALUES ('invoice', ?)", [1000 + SEED_INVOICES]);
  });
  const seedSeconds = (performance.now() - seedStart) / 1000;

  const context = { user_id: "U1" };
  const lines = products.map((product, i) => ({ product_id: product.id, name: product.name, qty: i + 1, price: product.price_minor / 100 }));
  const sale = (n) => runAction(db, "completeSaleFast", salePayload(`INV-${200_000 + n}-B${n.toString(36).toUpperCase()}`, lines), context);

  // Each sale is followed by one write transaction of a single insert: one commit with its fsync,
  // measured under the same conditions as the sale beside it.
  await db.run("CREATE TABLE bench_floor (x INTEGER)");
  const commitOnly = () => db.transaction(() => db.run("INSERT INTO bench_floor (x) VALUES (?)", [0]));

  const times = [];
  const floor = [];
  let tripsPerSale = 0;
  for (let n = 0; n < WARM_UP + SALES; n++) {
    const before = roundTrips;
    const start = performance.now();
    const answer = await sale(n);
    const took = performance.now() - start;
    if (answer.duplicate || answer.invoice.items.length !== LINES_PER_SALE) throw new Error(`sale ${n} was not posted`);
    tripsPerSale = roundTrips - before;
    const floorStart = performance.now();
    await commitOnly();
    const floorTook = performance.now() - floorStart;
    if (n >= WARM_UP) {
      times.push(took);
      floor.push(floorTook);
    }
  }
  times.sort((a, b) => a - b);
  floor.sort((a, b) => a - b);

  const bareTrip = [];
  for (let n = 0; n < 500; n++) {
    const start = performance.now();
    await db.all("SELECT 1 AS one");
    bareTrip.push(performance.now() - start);
  }
  bareTrip.sort((a, b) => a - b);

  const [{ n: invoices }] = await db.all("SELECT COUNT(*) AS n FROM invoices");
  const fs = statfsSync(dataDir);
  console.log(`database: ${invoices} invoices after the run (seeded ${SEED_INVOICES} in ${seedSeconds.toFixed(1)} s), folder ${dataDir} (fs type 0x${fs.type.toString(16)})`);
  console.log(`5-line cash sale via completeSaleFast, ${SALES} sales after ${WARM_UP} warm-up:`);
  console.log(`  median ${ms(quantile(times, 0.5))}   p99 ${ms(quantile(times, 0.99))}   max ${ms(times[times.length - 1])}`);
  console.log(`  host round trips per sale: ${tripsPerSale}`);
  console.log(`one commit of a single insert (BEGIN IMMEDIATE, INSERT, COMMIT): median ${ms(quantile(floor, 0.5))}   p99 ${ms(quantile(floor, 0.99))}`);
  console.log(`one bare round trip (SELECT 1): median ${ms(quantile(bareTrip, 0.5))}   p99 ${ms(quantile(bareTrip, 0.99))}`);
} finally {
  await driver.close();
  await web.close();
  rmSync(dataDir, { recursive: true, force: true });
}

// Imports at the sizes a shop brings along: reading a 20,000-row xlsx in the real engine
// (WebKitGTK under xvfb-run, through the shell probe), importProducts and importClients of
// 20,000 items each, a legacy import of 30,000 invoices with 100,000 lines over three years and
// the data load's day list asked after it on the same connection (the first reload, and the next),
// and how long a sale sent during an import waits. Prints figures; asserts nothing.
//
//   node bench/import.mjs [--rows <n>] [--invoices <n>] [--lines <n>] [--no-engine] [--legacy-only]
//                         [--web <another checkout's web>]
//
// Needs the host build (dafrel-stdio and tests/shell_probe) in $DAFREL_BUILD_DIR, else in
// build/, the web packages in web/node_modules, and xvfb-run for the engine figure.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: {
    rows: { type: "string", default: "20000" },
    invoices: { type: "string", default: "30000" },
    lines: { type: "string", default: "100000" },
    "no-engine": { type: "boolean", default: false },
    "legacy-only": { type: "boolean", default: false },
    web: { type: "string" },
  },
});
const ROWS = Number(options.rows);
const INVOICES = Number(options.invoices);
const LINES = Number(options.lines);
const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const millis = (ms) => `${ms.toFixed(0)} ms`;

function engineRead() {
  const probe = join(buildDir, "tests", "shell_probe");
  const run = spawnSync(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1366x900x24", probe, `--page=index.html?probe=sheets&rows=${ROWS}`],
    { encoding: "utf8", timeout: 300_000, env: { ...process.env, DAFREL_USER_DATA: mkdtempSync(join(tmpdir(), "dafrel-bench-")) } },
  );
  const line = `${run.stdout ?? ""}\n${run.stderr ?? ""}`.split("\n").find((text) => text.includes("[probe] sheets-bench "));
  if (!line) throw new Error(`the engine did not report: ${run.stdout}${run.stderr}`);
  return JSON.parse(line.slice(line.indexOf("sheets-bench ") + 13));
}

const web = await startWebLoader(options.web ? resolve(options.web) : undefined);
const { createDbHandle } = await web.load("/storage/dbHandle.ts");
const { migrate } = await web.load("/storage/migrate.ts");
const { runAction } = await web.load("/backend/actions/runAction.ts");
const { importLegacyData } = await web.load("/backend/import/legacyImport.ts");
const { trackKeptLists } = await web.load("/backend/keptLists.ts");
const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const { salePayload } = await web.load("/test/postingFixture.ts");

const dataDir = mkdtempSync(join(tmpdir(), "dafrel-bench-"));
const driver = startDriver(dataDir);

/** A fresh database whose host calls are counted. */
async function countedDatabase(name) {
  await driver.invoke("db_open", { path: join(dataDir, `${name}.db`) });
  const counter = { calls: 0 };
  const db = createDbHandle((cmd, args) => {
    counter.calls++;
    return driver.invoke(cmd, args);
  });
  await migrate(db);
  counter.calls = 0;
  return { db, counter };
}

async function timedAction(db, action, payload) {
  const start = performance.now();
  const answer = await runAction(db, action, payload, { user_id: "OWNER" });
  return { answer, ms: performance.now() - start };
}

const productItems = (n, prefix = "") =>
  Array.from({ length: n }, (_, i) => ({
    name: `${prefix}صنف رقم ${i}`,
    code: `${prefix}62${String(i).padStart(8, "0")}`,
    sell: 1000 + i,
    buy: 800 + i,
    qty: i % 50,
    unit: i % 3 ? "قطعة" : "كيلو",
    category: `مجموعة ${i % 20}`,
  }));
const clientItems = (n) =>
  Array.from({ length: n }, (_, i) => ({ name: `زبون رقم ${i}`, phone: `09${String(30000000 + i)}`, balance: (i % 7) * 1000 - 2000 }));

function legacyDocument() {
  const products = Array.from({ length: 2000 }, (_, i) => ({ id: `LP${i}`, name: `صنف ${i}`, sell: 500 + i, buy: 400 + i, qty: 10 }));
  const clients = Array.from({ length: 1000 }, (_, i) => ({ id: `LC${i}`, name: `زبون ${i}`, phone: `0944${i}` }));
  // Three years up to yesterday, the newest first.
  const step = Math.floor((3 * 365 * 86_400_000) / INVOICES);
  const start = Date.now() - 86_400_000 - INVOICES * step;
  let linesLeft = LINES;
  const invoices = Array.from({ length: INVOICES }, (_, i) => {
    const count = Math.max(1, Math.round(linesLeft / (INVOICES - i)));
    linesLeft -= count;
    return {
      id: `OLD-${i}`,
      status: i % 50 === 0 ? "void" : "posted",
      payment: ["cash", "card", "debt", "transfer"][i % 4],
      client_id: i % 4 === 2 ? `LC${i % 1000}` : undefined,
      created_at: new Date(start + (INVOICES - i) * step).toISOString(),
      sub_total: 1000 * count,
      total: 1000 * count,
      profit: 200 * count,
      items: Array.from({ length: count }, (_, k) => ({ product_id: `LP${(i + k) % 2000}`, name: `صنف ${(i + k) % 2000}`, qty: 1, price: 1000, buy: 800 })),
    };
  });
  const debt_txns = Array.from({ length: 5000 }, (_, i) => ({ client_id: `LC${i % 1000}`, type: i % 3 ? "debt" : "payment", amount: 100 + i }));
  const expenses = Array.from({ length: 300 }, (_, i) => ({ id: `LE${i}`, title: `مصروف ${i}`, amount: 5000, category: "أخرى" }));
  return {
    format: "dafrel-legacy-export",
    version: 1,
    merchant: { id: "M1", name: "محل قديم", business_type: "retail" },
    shop_settings: {},
    products,
    clients,
    invoices,
    debt_txns,
    expenses,
  };
}

try {
  if (!options["no-engine"] && !options["legacy-only"]) {
    const engine = engineRead();
    console.log(
      `engine (WebKitGTK): read a ${engine.rows}-row xlsx (${(engine.bytes / 1024).toFixed(0)} KiB) into ${engine.items} product candidates: ` +
        engine.ms.map(millis).join(", "),
    );
  }

  if (!options["legacy-only"]) {
    const { db, counter } = await countedDatabase("products");
    const items = productItems(ROWS);
    const first = await timedAction(db, "importProducts", { items, source: "bench.xlsx" });
    const firstCalls = counter.calls;
    counter.calls = 0;
    const again = await timedAction(db, "importProducts", { items, update_prices: true, source: "bench.xlsx" });
    console.log(`importProducts of ${ROWS} new items: ${seconds(first.ms)}, ${firstCalls} host calls (added ${first.answer.added})`);
    console.log(`importProducts of the same ${ROWS} with price updates: ${seconds(again.ms)}, ${counter.calls} host calls (updated ${again.answer.updated})`);
  }
  if (!options["legacy-only"]) {
    const { db, counter } = await countedDatabase("clients");
    const imported = await timedAction(db, "importClients", { clients: clientItems(ROWS), source: "bench.csv" });
    console.log(`importClients of ${ROWS} items: ${seconds(imported.ms)}, ${counter.calls} host calls (added ${imported.answer.added})`);
  }
  {
    const { db, counter } = await countedDatabase("legacy");
    // As the program opens its file: the kept lists follow their changes from the open on.
    await trackKeptLists(db);
    const dayList = () => timedAction(db, "listInvoices", { limit: 200, today: true });
    await dayList();
    const document = legacyDocument();
    const start = performance.now();
    const stats = await importLegacyData(db, document, { user_id: "OWNER" });
    console.log(
      `legacy import of ${stats.invoices} invoices with ${LINES} lines (${stats.products} products, ${stats.clients} clients, ` +
        `${stats.debt_txns} debt rows, ${stats.expenses} expenses): ${seconds(performance.now() - start)}, ${counter.calls} host calls`,
    );
    for (const reload of ["the first reload after it", "the next reload"]) {
      counter.calls = 0;
      const { answer, ms } = await dayList();
      console.log(`  listInvoices {limit 200, today} on ${reload}: ${millis(ms)}, ${counter.calls} host calls, ${answer.invoices.length} invoices`);
    }
    await db.close();
  }
  if (!options["legacy-only"]) {
    await driver.invoke("db_close");
    const platform = await createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });
    const backend = await createBackend(platform);
    const call = async (op, payload = {}) => {
      const result = await backend.invoke(op, payload);
      if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
      return result.data;
    };
    await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" });
    const [product] = await call("db", { action: "insertProduct", payload: { id: "SALE", name: "شاي", sell: 10, qty: 1000 } });
    let n = 0;
    const sale = async () => {
      n++;
      const start = performance.now();
      await call("db", {
        action: "completeSaleFast",
        payload: salePayload(`INV-${5000 + n}-B${n}`, [{ product_id: product.id, name: product.name, qty: 1, price: 10 }]),
      });
      return performance.now() - start;
    };
    for (let i = 0; i < 3; i++) await sale();
    const alone = await sale();
    const importStart = performance.now();
    const importing = call("db", { action: "importProducts", payload: { items: productItems(ROWS, "ب"), source: "bench.xlsx" } });
    await new Promise((wait) => setTimeout(wait, 50));
    const waited = await sale();
    await importing;
    const importMs = performance.now() - importStart;
    console.log(
      `a sale sent 50 ms into an importProducts of ${ROWS} (${seconds(importMs)}): answered after ${millis(waited)} ` +
        `(alone ${millis(alone)}); the import holds the main queue for its one transaction`,
    );
    await backend.shutdown?.();
  }
} finally {
  await driver.close();
  await web.close();
  rmSync(dataDir, { recursive: true, force: true });
}

// Imports at the sizes a shop brings along: reading a 20,000-row xlsx in the real engine
// (WebKitGTK under xvfb-run, through the shell probe), importProducts and importClients of
// 20,000 items each, a legacy import of 30,000 invoices with 100,000 lines, and how long a sale
// sent during an import waits. Then a whole catalogue (50,000 rows by default) as CSV and as
// xlsx: read in the engine (time, the page's longest frame, progress reports), then moved as the
// import panel moves it, with a sale pressed every 100 ms meanwhile, and moved again.
// Prints figures; asserts nothing.
//
//   node bench/import.mjs [--rows <n>] [--invoices <n>] [--lines <n>] [--no-engine]
//                         [--legacy-only] [--catalogue <n>] [--only-catalogue] [--web <web folder>]
//                         [--formats csv,xlsx,html,xml] [--no-clients] [--no-codes]
//
// `--formats` picks the catalogue files read in the engine (CSV and xlsx are also moved; an HTML
// table and an Excel 2003 XML workbook are only read). `--no-codes` adds a file without codes moved
// onto an empty shop, again, and onto a shop of as many other products.
//
// The legacy import runs over three years up to yesterday, and the data load's day list is asked
// after it on the same connection (the first reload, and the next).
//
// Needs the host build (dafrel-stdio and tests/shell_probe) in $DAFREL_BUILD_DIR, else in
// build/, the web packages in web/node_modules, and xvfb-run for the engine figure. `--web`
// loads the backend and the reader from another checkout's web folder (to time an older tree).
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { catalogueRows, csvBytes, htmlBytes, spreadsheetMlBytes, xlsxBytes } from "./catalogueFiles.mjs";

const { values: options } = parseArgs({
  options: {
    rows: { type: "string", default: "20000" },
    invoices: { type: "string", default: "30000" },
    lines: { type: "string", default: "100000" },
    "no-engine": { type: "boolean", default: false },
    catalogue: { type: "string", default: "50000" },
    "only-catalogue": { type: "boolean", default: false },
    "legacy-only": { type: "boolean", default: false },
    web: { type: "string" },
    formats: { type: "string", default: "csv,xlsx,html,xml" },
    "no-clients": { type: "boolean", default: false },
    "no-codes": { type: "boolean", default: false },
  },
});
const CATALOGUE = Number(options.catalogue);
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

const webRoot = options.web ? resolve(options.web) : join(repo, "web");
const web = await startWebLoader(webRoot);
const { createDbHandle } = await web.load("/storage/dbHandle.ts");
const { migrate } = await web.load("/storage/migrate.ts");
const { runAction } = await web.load("/backend/actions/runAction.ts");
const { importLegacyData } = await web.load("/backend/import/legacyImport.ts");
const { trackKeptLists } = await web.load("/backend/keptLists.ts");
const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const { salePayload } = await web.load("/test/postingFixture.ts");
const { readSheetFile } = await web.load("/domain/sheets/readSheetFile.ts");
const { buildZip } = await web.load("/test/zipBuilder.ts");
const { findHeaderRow } = await web.load("/domain/sheets/headerRow.ts");
const { readProductRows } = await web.load("/domain/sheets/candidateRows.ts");
// The panel's slicing, where the tree has it.
const { moveProducts, moveClients, SLICE_ROWS } = existsSync(join(webRoot, "app", "settings", "importMove.ts"))
  ? await web.load("/app/settings/importMove.ts")
  : {};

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


/** The tree's spreadsheet reader as one script, so the engine runs the tree being timed. */
function readerBundle() {
  const bundled = spawnSync(
    join(repo, "web", "node_modules", ".bin", "esbuild"),
    [join(webRoot, "..", "tests", "functional", "probe", "sheets_reader.ts"), "--bundle", "--format=iife", "--global-name=__sheetsReader", "--target=es2022", "--log-level=warning"],
    { encoding: "utf8", maxBuffer: 64 << 20 },
  );
  if (bundled.status !== 0) throw new Error(`esbuild: ${bundled.stderr}`);
  return bundled.stdout;
}

/**
 * Reads a catalogue file in the engine as the import panel does (in steps when the reader has
 * them), timing it, the longest gap between two of the page's frames and the progress reports.
 */
function engineCatalogueRead(kind, bytes) {
  const folder = mkdtempSync(join(tmpdir(), "dafrel-bench-"));
  const script = join(folder, "read.js");
  writeFileSync(
    script,
    `${readerBundle()}
(() => {
  const encoded = ${JSON.stringify(Buffer.from(bytes).toString("base64"))};
  addEventListener("DOMContentLoaded", async () => {
    const { shell } = await import(new URL("/host.js", location.href).href);
    try {
    const reader = globalThis.__sheetsReader;
    const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
    let last = performance.now();
    let longest = 0;
    let frames = 0;
    let watching = true;
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      frames++;
      if (watching) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    await new Promise((done) => setTimeout(done, 500));
    [longest, frames, last] = [0, 0, performance.now()];
    const progress = [];
    const start = performance.now();
    let found;
    let longestStep = 0;
    if (reader.timedPace) {
      // The longest stretch of work between two rests: what the page itself holds the window for.
      let resumed = performance.now();
      const rest = async () => {
        longestStep = Math.max(longestStep, performance.now() - resumed);
        await reader.yieldToPage();
        resumed = performance.now();
      };
      const pace = reader.timedPace(rest, (rows) => progress.push(rows));
      const rows = await reader.readSheetFile(bytes, pace);
      const { index, columns } = reader.findHeaderRow(rows, "products");
      found = await reader.readProductRowsPaced(rows, index, columns, pace);
      longestStep = Math.max(longestStep, performance.now() - resumed);
    } else {
      const rows = await reader.readSheetFile(bytes);
      const { index, columns } = reader.findHeaderRow(rows, "products");
      found = reader.readProductRows(rows, index, columns);
      longestStep = performance.now() - start;
    }
    const ms = performance.now() - start;
    watching = false;
    longest = Math.max(longest, performance.now() - last);
    console.log("[probe] catalogue-read " + JSON.stringify({
      ms, longest, frames, progress: progress.length, longestStep, items: found.items.length, skipped: found.skipped.length,
    }));
    } catch (error) {
      console.log("[probe] catalogue-read " + JSON.stringify({ error: String(error) }));
    }
    await shell("window.destroy");
  });
})();`,
  );
  try {
    const run = spawnSync(
      "xvfb-run",
      ["-a", "-s", "-screen 0 1366x900x24", join(buildDir, "tests", "shell_probe"), "--page=index.html?probe=idle", `--init-script=${script}`],
      { encoding: "utf8", timeout: 600_000, maxBuffer: 64 << 20, env: { ...process.env, DAFREL_USER_DATA: folder } },
    );
    const line = `${run.stdout ?? ""}\n${run.stderr ?? ""}`.split("\n").find((text) => text.includes("[probe] catalogue-read "));
    if (!line) throw new Error(`the engine did not report on the ${kind}: ${(run.stdout ?? "").slice(-2000)}${(run.stderr ?? "").slice(-2000)}`);
    const read = JSON.parse(line.slice(line.indexOf("catalogue-read ") + 15));
    if (read.error) throw new Error(`the engine failed on the ${kind}: ${read.error}`);
    return read;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** A fresh signed-in backend with one product to sell, and a sale that times itself. */
async function sellingBackend(name) {
  const folder = mkdtempSync(join(tmpdir(), `dafrel-bench-${name}-`));
  const own = startDriver(folder);
  const platform = await createPlatform({ invoke: own.invoke, shell: () => Promise.reject("no windows here") });
  const backend = await createBackend(platform);
  const call = async (op, payload = {}) => {
    const result = await backend.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  };
  await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" });
  const [product] = await call("db", { action: "insertProduct", payload: { id: "SALE", name: "شاي", sell: 10, qty: 100000 } });
  let n = 0;
  const sale = async () => {
    n++;
    const start = performance.now();
    await call("db", {
      action: "completeSaleFast",
      payload: salePayload(`INV-${9000 + n}-C${n}`, [{ product_id: product.id, name: product.name, qty: 1, price: 10 }]),
    });
    return performance.now() - start;
  };
  const close = async () => {
    await backend.shutdown?.();
    await own.close();
    rmSync(folder, { recursive: true, force: true });
  };
  const query = (sql) => own.invoke("db_all", { sql, params: [] });
  return { call, sale, close, query };
}

/** Presses a sale every 100 ms while `work` runs; the work's answer and each sale's wait. */
async function withSales(sale, work) {
  const waits = [];
  let running = true;
  const presses = (async () => {
    while (running) {
      waits.push(await sale());
      await new Promise((wait) => setTimeout(wait, 100));
    }
  })();
  const start = performance.now();
  try {
    const answer = await work();
    return { answer, ms: performance.now() - start, waits };
  } finally {
    running = false;
    await presses;
  }
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * p))] ?? 0;
};
const waitsText = (waits) =>
  `${waits.length} sales pressed, each waited median ${millis(percentile(waits, 0.5))}, p95 ${millis(percentile(waits, 0.95))}, worst ${millis(Math.max(0, ...waits))}`;

/** The candidates the panel would send, read by the tree's own reader. */
async function panelCandidates(bytes) {
  const rows = await readSheetFile(bytes);
  const { index, columns } = findHeaderRow(rows, "products");
  return readProductRows(rows, index, columns);
}

/**
 * Moves the candidates as the tree's panel does: in slices when it has them, else in one call;
 * one call refused, the owner's way out is files of 20,000 rows sent one after another.
 */
async function panelMove(call, found) {
  const send = (items) => call("db", { action: "importProducts", payload: { items, source: "catalogue" } });
  if (moveProducts) {
    const progress = [];
    const answer = await moveProducts({ items: found.items, itemRows: found.itemRows, send, progress: (moved) => progress.push(moved) });
    return { answer, how: `in slices of ${SLICE_ROWS}, ${progress.length} progress reports` };
  }
  try {
    return { answer: await send(found.items), how: "in one call" };
  } catch (error) {
    const total = { added: 0, updated: 0, skipped: 0, invalid: [] };
    for (let at = 0; at < found.items.length; at += 20000) {
      const part = await send(found.items.slice(at, at + 20000));
      for (const key of ["added", "updated", "skipped"]) total[key] += part[key];
    }
    return { answer: total, how: `refused whole (${error.message.split(": ").pop()}); split by hand into files of 20,000, no progress` };
  }
}

/**
 * 20,000 clients with balances moved as the tree's panel moves them: alone, then on another shop
 * with sales pressed meanwhile (their own work then adds to the move's time), then again.
 */
async function clientFigures() {
  const items = clientItems(ROWS);
  const itemRows = items.map((_, i) => i + 2);
  const how = moveClients ? `in slices of ${SLICE_ROWS}` : "in one call";
  const moveOn = (shop) => () => {
    const send = (clients) => shop.call("db", { action: "importClients", payload: { clients, source: "clients.csv" } });
    return moveClients ? moveClients({ items, itemRows, send }) : send(items);
  };
  const quiet = await sellingBackend("clients-alone");
  try {
    const start = performance.now();
    const answer = await moveOn(quiet)();
    console.log(`move of ${ROWS} clients ${how}, nothing else running: ${seconds(performance.now() - start)}, added ${answer.added}`);
  } finally {
    await quiet.close();
  }
  const shop = await sellingBackend("clients");
  try {
    const first = await withSales(shop.sale, moveOn(shop));
    console.log(`move of ${ROWS} clients ${how} with sales: ${seconds(first.ms)}, added ${first.answer.added}; ${waitsText(first.waits)}`);
    const again = await withSales(shop.sale, moveOn(shop));
    console.log(`the same clients again: ${seconds(again.ms)}, added ${again.answer.added}, skipped ${again.answer.skipped}`);
    const [booked] = await shop.query("SELECT COUNT(*) AS n, SUM(amount_minor) AS total FROM debt_txns WHERE invoice_id IS NULL");
    console.log(`  booked: ${booked.n} opening rows, ${booked.total} in hundredths (the answer said ${first.answer.opening_minor})`);
  } finally {
    await shop.close();
  }
}

const FILE_KINDS = {
  csv: ["CSV", csvBytes],
  xlsx: ["XLSX", (rows) => xlsxBytes(rows, buildZip)],
  html: ["HTML", htmlBytes],
  xml: ["Excel 2003 XML", spreadsheetMlBytes],
};
/** Files the panel moves here; the others are the same candidates, read another way. */
const MOVED = new Set(["csv", "xlsx"]);

async function catalogueFigures() {
  if (!options["no-clients"]) await clientFigures();
  const rows = catalogueRows(CATALOGUE);
  const formats = options.formats.split(",").filter((name) => name in FILE_KINDS);
  for (const format of formats) {
    const [kind, write] = FILE_KINDS[format];
    const bytes = write(rows);
    const label = `${kind} of ${CATALOGUE.toLocaleString("en-US")} rows (${(bytes.length / 1048576).toFixed(1)} MiB)`;
    if (!options["no-engine"]) {
      const read = engineCatalogueRead(kind, bytes);
      console.log(
        `engine: read the ${label} into ${read.items} candidates in ${seconds(read.ms)}; longest frame ${millis(read.longest)} ` +
          `(${read.frames} frames drawn), longest step of the reader ${millis(read.longestStep)}; ` +
          `${read.progress ? `${read.progress} progress reports` : "no progress shown"}`,
      );
    }
    const found = await panelCandidates(bytes);
    if (!MOVED.has(format)) {
      console.log(`  the ${kind} gives ${found.items.length} candidates, ${found.skipped.length} rows left out`);
      continue;
    }
    const shop = await sellingBackend(format);
    try {
      await shop.sale();
      const alone = [];
      for (let i = 0; i < 5; i++) alone.push(await shop.sale());
      const first = await withSales(shop.sale, () => panelMove(shop.call, found));
      console.log(
        `move of the ${label}: ${seconds(first.ms)} ${first.answer.how}, added ${first.answer.answer.added}; ` +
          `${waitsText(first.waits)} (alone ${millis(percentile(alone, 0.5))})`,
      );
      const again = await withSales(shop.sale, () => panelMove(shop.call, found));
      console.log(
        `the same ${kind} moved again: ${seconds(again.ms)}, added ${again.answer.answer.added}, skipped ${again.answer.answer.skipped}; ${waitsText(again.waits)}`,
      );
      const [stored] = await shop.query(
        "SELECT COUNT(*) AS n, COUNT(DISTINCT code) AS codes, SUM(price_minor = 0) AS free FROM products WHERE id <> 'SALE'",
      );
      console.log(`  stored: ${stored.n} products, ${stored.codes} distinct codes, ${stored.free} at price 0`);
    } finally {
      await shop.close();
    }
  }
  if (options["no-codes"]) await noCodeFigures();
}

/**
 * A catalogue file without codes: every item is matched by its name. Moved onto an empty shop,
 * again (each name met), and onto a shop that holds as many other products.
 */
async function noCodeFigures() {
  const found = await panelCandidates(csvBytes(catalogueRows(CATALOGUE, { codes: false })));
  const label = `CSV of ${CATALOGUE.toLocaleString("en-US")} rows without codes`;
  const stored = async (shop) => {
    const [row] = await shop.query(
      "SELECT COUNT(*) AS n, COUNT(DISTINCT name) AS names, SUM(code IS NULL) AS uncoded FROM products WHERE id <> 'SALE'",
    );
    return `${row.n} products, ${row.names} distinct names, ${row.uncoded} without a code`;
  };
  const empty = await sellingBackend("no-codes");
  try {
    const first = await withSales(empty.sale, () => panelMove(empty.call, found));
    console.log(`move of the ${label} onto an empty shop: ${seconds(first.ms)} ${first.answer.how}, added ${first.answer.answer.added}; ${waitsText(first.waits)}`);
    const again = await withSales(empty.sale, () => panelMove(empty.call, found));
    console.log(`  again: ${seconds(again.ms)}, added ${again.answer.answer.added}, skipped ${again.answer.answer.skipped}; ${waitsText(again.waits)}`);
    console.log(`  stored: ${await stored(empty)}`);
  } finally {
    await empty.close();
  }
  const full = await sellingBackend("no-codes-full");
  try {
    const others = await panelCandidates(csvBytes(catalogueRows(CATALOGUE, { first: CATALOGUE })));
    const start = performance.now();
    await panelMove(full.call, others);
    console.log(`  (a shop of ${others.items.length} other products, coded, moved in first: ${seconds(performance.now() - start)})`);
    const first = await withSales(full.sale, () => panelMove(full.call, found));
    console.log(`move of the ${label} onto that shop: ${seconds(first.ms)}, added ${first.answer.answer.added}; ${waitsText(first.waits)}`);
    console.log(`  stored: ${await stored(full)}`);
  } finally {
    await full.close();
  }
}

try {
  if (!options["only-catalogue"]) await smallerFigures();
  if (!options["legacy-only"]) await catalogueFigures();
} finally {
  await driver.close();
  await web.close();
  rmSync(dataDir, { recursive: true, force: true });
}

async function smallerFigures() {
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
    const { call, sale, close } = await sellingBackend("sale-during-import");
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
    await close();
  }
}

// A long busy day on the real sales screen: a shop of 3,000 products and 50,000 invoices over
// three years (generated once and kept in the cache folder), the real program under xvfb-run,
// and `--sales` 5-line sales pressed one after another. At 200 sales and every `--every` prints
// the block's pressed to saved and pressed to the reload drawn (median/p99), the host's answer
// characters per sale, the host's and the web process's resident memory and descriptors as the
// rush left them (and the host's again after the mark's own reads: the seven loads and a reply
// of several MB), the WAL's size, frames in use and copied, and the seven loads' sizes; at the
// end the least-squares slope of each per 1,000 sales, and the memory after 15 s idle. With
// `--pages` the owner's pages are opened at each mark (every 200 sales unless `--every` says
// otherwise) as the rush goes on: the invoices, products, clients and reports pages from the menu,
// each to its rows drawn and back to the sales screen; the invoices page's opening (to its first
// rows drawn, and to its own list answered and drawn) and its drawn rows join the figures, and
// the web process's memory is also read right after a full collection of the page's heap, forced
// from outside through WebKitGTK's remote inspector (WEBKIT_INSPECTOR_HTTP_SERVER on a free
// loopback port), with the heap's size summed from a snapshot taken then (the host has no
// collector, its resident memory is read as it is). `--cores` pins the program, its Xvfb and its
// web processes.
// `--day-change-after <minutes>` moves the shop's day start (its opening hour, open round the
// clock) in the run's copy to that many minutes from the program's start, so the business day
// changes during the rush: the rows add the day's list's size, and the slopes are also given
// over the marks before the change and over those after it. Prints figures; asserts nothing.
//
//   node bench/long-day.mjs [--sales 3000] [--every 500] [--pages] [--cores 2,3]
//     [--day-change-after <minutes>] [--cache <folder>]
//
// Needs the host build (dafrel-stdio, bench/large_shop_program) in $DAFREL_BUILD_DIR, else in
// build/.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy, setDayStart } from "./largeShopSeed.mjs";
import { walState } from "./walState.mjs";
import { collectPageHeap, freePort } from "./webInspector.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    cache: { type: "string", default: join(buildDir, "bench-cache") },
    sales: { type: "string", default: "3000" },
    every: { type: "string" },
    pages: { type: "boolean", default: false },
    cores: { type: "string" },
    "day-change-after": { type: "string" },
  },
});
options.every ??= options.pages ? "200" : "500";
const log = (text) => console.log(text);

const DAY_SHOP = { products: 3_000, invoices: 50_000, clients: 1_000, creditSales: 750, payments: 250, years: 3, ownerPin: "1234" };

const web = await startWebLoader();
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log, shop: DAY_SHOP, file: "day-shop.db" });
const dataDir = join(options.cache, "day-run");
const dbPath = await freshCopy({ base, dataDir, startDriver, load: web.load, shop: DAY_SHOP });
await web.close();
const dayChange = options["day-change-after"] === undefined ? null : await moveDayStart(Number(options["day-change-after"]));
log(`shop: ${DAY_SHOP.products} products, ${DAY_SHOP.invoices}+ invoices; ${options.sales} sales pressed on the sales screen` +
  (options.pages ? `; the invoices, products, clients and reports pages opened every ${options.every}` : "") +
  (options.cores ? `; pinned to cores ${options.cores}` : "") +
  (dayChange ? `; the business day changes at ${hhmm(dayChange)} local time` : ""));

function hhmm(date) {
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

/** The day start set to the whole minute `minutes` from now (past midnight too); answers that instant. */
async function moveDayStart(minutes) {
  if (!Number.isInteger(minutes) || minutes < 1 || minutes >= 24 * 60) throw new Error(`--day-change-after: whole minutes 1 to 1439, not ${options["day-change-after"]}`);
  const at = new Date();
  at.setSeconds(0, 0);
  at.setMinutes(at.getMinutes() + minutes);
  await setDayStart({ dataDir, startDriver }, hhmm(at));
  return at;
}

/** Each process: its parent and its short name. */
function processTable() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const name = stat.slice(stat.indexOf("(") + 1, close);
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      table.set(Number(entry), { parent, name });
    } catch {
      // gone meanwhile
    }
  }
  return table;
}

function descendants(table, root) {
  const found = [];
  const stack = [root];
  while (stack.length > 0) {
    const pid = stack.pop();
    for (const [child, { parent }] of table) {
      if (parent === pid) {
        found.push(child);
        stack.push(child);
      }
    }
  }
  return found;
}

function figuresOf(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, "m").exec(status)?.[1] ?? 0);
    return { rss: kib("VmRSS") / 1024, anon: kib("RssAnon") / 1024, fds: readdirSync(`/proc/${pid}/fd`).length, threads: kib("Threads") };
  } catch {
    return null;
  }
}

/** The host (the program's child that runs the windows) and its largest web process. */
function sampleProcesses(programPid) {
  const table = processTable();
  const below = descendants(table, programPid);
  const host = below.find((pid) => table.get(pid).name.startsWith("large_shop_pro") && table.get(table.get(pid).parent)?.name.startsWith("large_shop_pro"));
  const webs = below.filter((pid) => table.get(pid).name.startsWith("WebKitWebProces")).map(figuresOf).filter(Boolean);
  const webProcess = webs.sort((a, b) => b.rss - a.rss)[0] ?? null;
  return { host: host ? figuresOf(host) : null, web: webProcess };
}


function slopePer1000(points) {
  const n = points.length;
  if (n < 2) return Number.NaN;
  const mx = points.reduce((s, [x]) => s + x, 0) / n;
  const my = points.reduce((s, [, y]) => s + y, 0) / n;
  const sxy = points.reduce((s, [x, y]) => s + (x - mx) * (y - my), 0);
  const sxx = points.reduce((s, [x]) => s + (x - mx) ** 2, 0);
  return (sxy / sxx) * 1000;
}

const rows = [];

function printSlopes(marks) {
  log(`${"".padStart(6)} ${columns.map(([, get]) => f(slopePer1000(marks.map((r) => [r.sales, get(r)]).filter(([, y]) => Number.isFinite(y))), 1).padStart(10)).join(" ")}`);
}
const f = (n, digits = 0) => (Number.isFinite(n) ? n.toFixed(digits) : "-");
const columns = [
  ["saved med", (r) => r.saved50, 0],
  ["saved p99", (r) => r.saved99, 0],
  ["drawn med", (r) => r.drawn50, 0],
  ["drawn p99", (r) => r.drawn99, 0],
  ["answer KiB/sale", (r) => r.chars / 1024, 0],
  ["host MiB", (r) => r.host?.rss, 0],
  ["host anon", (r) => r.host?.anon, 0],
  ["+reads MiB", (r) => r.afterReads?.rss, 0],
  ["host fds", (r) => r.host?.fds, 0],
  ["host thr", (r) => r.host?.threads, 0],
  ["web MiB", (r) => r.web?.rss, 0],
  ["web GC MiB", (r) => r.collected?.web?.rss, 0],
  ["JS heap MiB", (r) => r.jsHeap / 2 ** 20, 1],
  ["host@GC", (r) => r.collected?.host?.rss, 0],
  ["inv open", (r) => r.opened?.invoices?.drawn, 0],
  ["inv listed", (r) => r.opened?.invoices?.listed, 0],
  ["inv rows", (r) => r.opened?.invoices?.rows, 0],
  ["products", (r) => r.opened?.products?.drawn, 0],
  ["clients", (r) => r.opened?.clients?.drawn, 0],
  ["reports", (r) => r.opened?.reports?.drawn, 0],
  ["web fds", (r) => r.web?.fds, 0],
  ["day KiB", (r) => r.sizes?.listInvoices / 1024, 0],
  ["WAL MiB", (r) => r.wal.mib, 1],
  ["WAL frames", (r) => r.wal.frames, 0],
  ["copied", (r) => r.wal.copied, 0],
  ["nodes", (r) => r.nodes, 0],
];
const header = `${"sales".padStart(6)} ${columns.map(([name]) => name.padStart(10)).join(" ")}`;

function printRow(row) {
  log(`${String(row.sales).padStart(6)} ${columns.map(([, get, digits]) => f(get(row), digits).padStart(10)).join(" ")}`);
}

const xvfb = ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24", join(buildDir, "bench", "large_shop_program")];
const command = options.cores ? ["taskset", "-c", options.cores, ...xvfb] : xvfb;
const inspectorPort = await freePort();
const child = spawn(command[0], command.slice(1), {
  env: {
    ...process.env,
    // The page's inspector, for a full collection forced from outside at each mark.
    WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${inspectorPort}`,
    DAFREL_BENCH_PAGES: options.pages ? "1" : "0",
    DAFREL_USER_DATA: dataDir,
    DAFREL_BENCH_PIN: DAY_SHOP.ownerPin,
    DAFREL_BENCH_MODE: "day",
    DAFREL_BENCH_PRESSES: options.sales,
    DAFREL_BENCH_EVERY: options.every,
  },
  stdio: ["ignore", "pipe", "inherit"],
});
const exited = new Promise((done) => child.on("close", done));
const programPid = () => {
  const table = processTable();
  return descendants(table, child.pid).find((pid) => table.get(pid).name.startsWith("large_shop_pro") && !table.get(table.get(pid).parent)?.name.startsWith("large_shop_pro"));
};

log(header);
let idle = null;
let rush = null;
for await (const line of createInterface({ input: child.stdout })) {
  const [kind, ...rest] = line.split(" ");
  if (kind === "day-rush") {
    rush = sampleProcesses(programPid());
  } else if (kind === "day") {
    const figures = JSON.parse(rest.join(" "));
    const afterReads = sampleProcesses(programPid()).host;
    const row = {
      at: Date.now(),
      sales: figures.sales,
      saved50: quantile(figures.saved, 0.5),
      saved99: quantile(figures.saved, 0.99),
      drawn50: quantile(figures.drawn, 0.5),
      drawn99: quantile(figures.drawn, 0.99),
      chars: quantile(figures.chars, 0.5),
      ...rush,
      afterReads,
      wal: walState(dbPath),
      nodes: figures.nodes,
      sizes: figures.sizes,
      large: figures.large,
      opened: figures.opened,
    };
    rows.push(row);
  } else if (kind === "day-gc") {
    // The page waits quietly while the row takes its figures after the collection.
    const row = rows.at(-1);
    const heap = await collectPageHeap(inspectorPort, () => sampleProcesses(programPid())).catch((error) => {
      log(`the page's heap could not be collected: ${error?.message ?? error}`);
      return null;
    });
    if (heap) {
      row.collected = heap.after;
      row.jsHeap = heap.heapBytes;
    }
    printRow(row);
  } else if (kind === "day-idle") {
    idle = { ...sampleProcesses(programPid()), wal: walState(dbPath) };
  } else {
    log(line);
  }
}
const code = await exited;

if (rows.length > 0) {
  log("\nslope per 1,000 sales (least squares over the marks):");
  printSlopes(rows);
  if (dayChange) {
    const after = rows.findIndex((row) => row.at >= dayChange.getTime());
    if (after < 0) log(`\nthe business day did not change before the last mark (${hhmm(dayChange)})`);
    else {
      const before = rows[after - 1];
      log(`\nthe business day changed at ${hhmm(dayChange)}, ` +
        (before ? `between the marks at ${before.sales} and ${rows[after].sales} sales (the day's list ${f(before.sizes.listInvoices / 1024)} then ${f(rows[after].sizes.listInvoices / 1024)} KiB)` : `before the first mark`));
      log("slope over the marks before the change:");
      printSlopes(rows.slice(0, after));
      log("slope over the marks after the change:");
      printSlopes(rows.slice(after));
    }
  }
  if (options.pages && !rows.some((row) => row.collected))
    log("the inspector showed no app page to collect: the web process's memory is resident only");
  const first = rows[0];
  const last = rows.at(-1);
  log(`\nreload drawn median: ${f(first.drawn50)} ms at ${first.sales} sales, ${f(last.drawn50)} ms at ${last.sales} (x${(last.drawn50 / first.drawn50).toFixed(2)})`);
  log(`host resident in the rush: ${f(first.host?.rss)} MiB at ${first.sales} sales, ${f(last.host?.rss)} MiB at ${last.sales}` +
    `; ${f(last.afterReads?.rss)} MiB right after the last mark's reads` +
    (idle?.host ? `, ${f(idle.host.rss)} MiB (anon ${f(idle.host.anon)}) after 15 s idle` : ""));
  if (idle?.web) log(`web process after 15 s idle: ${f(idle.web.rss)} MiB, ${idle.web.fds} fds; WAL ${f(idle.wal.mib, 1)} MiB, ${idle.wal.copied}/${idle.wal.frames} frames copied`);
  log(`a large answer at each mark (listInvoices, 30 days, limit 2000): ${f(first.large / 2 ** 20, 1)} MiB at first, ${f(last.large / 2 ** 20, 1)} MiB at last`);
  log("\nthe seven loads' answers in characters, first and last mark:");
  for (const name of Object.keys(last.sizes)) log(`  ${name.padEnd(16)} ${String(first.sizes[name]).padStart(10)} ${String(last.sizes[name]).padStart(10)}`);
}
process.exit(code ?? 1);

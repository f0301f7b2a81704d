// The products page and the clients page on a real catalogue's size: 50,000 products and 20,000
// clients (the seed of large-shop.mjs with fewer invoices, kept in the cache folder), in the real
// program under Xvfb, pinned to two cores with taskset (the program, its web processes and its X
// server). For each page, from a fresh copy of the shop: signed in, the page opened from the menu
// (time to its rows drawn beside a light page's, the expenses, opened the same way; the web
// process's resident memory then and at its peak), then a search
// typed with real X keys (xdotool) at 120 ms a key and cleared with Ctrl+A and Backspace, round
// after round: each key's press to its results drawn (median/p95), and the memory at the end. A
// case that does not draw within --give-up seconds, or whose web process passes --memory-cap MB
// first, is stopped and said so. Prints figures;
// asserts nothing.
//
//   node bench/catalogue-pages.mjs [--pages products,clients] [--rounds 3] [--cores 0,1]
//                                  [--give-up 60] [--memory-cap 3000] [--cache <folder>]
//                                  [--marks [--typed-as loose|stored]]
//
// --marks writes marks and hamza forms into a quarter of the names each (markNames in
// largeShopSeed.mjs) and types one of those names instead of the code and the phone: as a
// cashier types it (loose: without marks, a plain alef), or as stored, which a search that does
// not fold needs to find the same rows.
//
// Runs the build in $DAFREL_BUILD_DIR, else build/ (its tests/shell_probe_app and dafrel-stdio),
// with this checkout's page scripts.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy, MARKED_QUERIES, markNames, SHOP } from "./largeShopSeed.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    cache: { type: "string", default: join(repo, "build", "bench-cache") },
    pages: { type: "string", default: "products,clients" },
    rounds: { type: "string", default: "3" },
    cores: { type: "string", default: "0,1" },
    "give-up": { type: "string", default: "60" },
    "memory-cap": { type: "string", default: "3000" },
    marks: { type: "boolean", default: false },
    "typed-as": { type: "string", default: "loose" },
  },
});
const log = (text) => console.log(text);
const giveUpMs = Number(options["give-up"]) * 1000;
// A page that draws every row grows by gigabytes: stopped there, as the machine is shared.
const memoryCapMb = Number(options["memory-cap"]);

// The large shop's catalogue with 20,000 clients and a lighter history: the pages read no invoices.
const CATALOGUE_SHOP = { ...SHOP, invoices: 20_000, clients: 20_000, creditSales: 4_000, payments: 2_000 };
// Searches typed by hand: a product's code and a client's phone, whose first keys match every row.
// With --marks, a marked name: its first keys match a quarter of the rows.
const typedMarked = MARKED_QUERIES[options["typed-as"]];
const PAGES = {
  products: { label: "products page (50,000 products)", query: options.marks ? typedMarked.product : "6290000049" },
  clients: { label: "clients page (20,000 clients)", query: options.marks ? typedMarked.client : "0900019876" },
};
const KEY_MS = 120;
const mb = (n) => `${n.toFixed(0)} MB`;

const scripts = join(repo, "tests", "functional", "init_scripts");
const program = join(buildDir, "tests", "shell_probe_app");

function xdotool(env, args) {
  const result = spawnSync("xdotool", args, { env, encoding: "utf8" });
  if (result.status !== 0) throw new Error(`xdotool ${JSON.stringify(args)}: ${result.stderr}`);
  return result.stdout;
}

/** The resident memory in MB of the largest web process under `pid`, or 0. */
function webProcessMb(pid) {
  const children = new Map();
  const names = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const parent = stat.slice(close + 2).split(" ")[1];
      names.set(entry, stat.slice(stat.indexOf("(") + 1, close));
      children.set(parent, [...(children.get(parent) ?? []), entry]);
    } catch {
      // gone meanwhile
    }
  }
  let largest = 0;
  const walk = (at) => {
    for (const child of children.get(at) ?? []) {
      if (names.get(child)?.startsWith("WebKitWebProces")) {
        try {
          const rss = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child}/status`, "utf8"));
          if (rss) largest = Math.max(largest, Number(rss[1]) / 1024);
        } catch {
          // gone meanwhile
        }
      }
      walk(child);
    }
  };
  walk(String(pid));
  return largest;
}

/** One page's run on a fresh copy of the shop; answers what the page and the memory showed. */
async function runPage(dataDir, name) {
  const folder = mkdtempSync(join(tmpdir(), "dafrel-catalogue-"));
  const settingsFile = join(folder, "settings.js");
  const settings = { pin: CATALOGUE_SHOP.ownerPin, page: name, query: PAGES[name].query, rounds: Number(options.rounds), keyMs: KEY_MS };
  writeFileSync(settingsFile, `globalThis.__DAFREL_CATALOGUE_RUN__ = ${JSON.stringify(settings)};\n`);
  const tellDisplay = 'echo "[display] $DISPLAY $XAUTHORITY $$"; exec "$@" 2>&1';
  const child = spawn(
    "taskset",
    ["-c", options.cores, "xvfb-run", "-a", "-s", "-screen 0 1366x900x24", "sh", "-c", tellDisplay, "sh", program,
      `--init-script=${join(scripts, "page_driver.js")}`, `--init-script=${settingsFile}`,
      `--init-script=${join(repo, "bench", "catalogue-pages-page.js")}`],
    {
      detached: true,
      stdio: ["ignore", "pipe", "inherit"],
      env: { ...process.env, DAFREL_USER_DATA: dataDir, DAFREL_ALLOW_MULTI: "", HOME: folder, NO_AT_BRIDGE: "1", DBUS_SESSION_BUS_ADDRESS: "disabled:" },
    },
  );
  const seen = { opened: null, rounds: [], done: null, stopped: null, peakMb: 0, openedMb: 0, endMb: 0 };
  let xenv = null;
  let pid = "";
  let window = "";
  // What the page waits for now, and until when; the program is stopped past it.
  let waiting = "the sign-in";
  let deadline = Date.now() + 5 * giveUpMs;
  const sample = () => {
    if (pid) seen.peakMb = Math.max(seen.peakMb, webProcessMb(pid));
  };
  let waitedFrom = Date.now();
  const watch = setInterval(() => {
    sample();
    const over = seen.peakMb > memoryCapMb;
    if (Date.now() < deadline && !over) return;
    const waited = `${((Date.now() - waitedFrom) / 1000).toFixed(0)} s`;
    seen.stopped = over
      ? `${waiting} had not drawn after ${waited}, when the web process passed ${mb(memoryCapMb)}`
      : `${waiting} did not draw within ${waited}`;
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }, 250);
  try {
    for await (const line of createInterface({ input: child.stdout })) {
      const display = /^\[display\] (\S+) (\S+) (\d+)/.exec(line);
      if (display) {
        xenv = { ...process.env, DISPLAY: display[1], XAUTHORITY: display[2] };
        pid = display[3];
      }
      const probe = /\[probe\] (catalogue-[a-z]+(?:-\d+)?) (.*)$/.exec(line);
      if (!probe) continue;
      const [, kind, text] = probe;
      const payload = JSON.parse(text);
      if (kind === "catalogue-opening") {
        waiting = "the page";
        waitedFrom = Date.now();
        deadline = waitedFrom + giveUpMs;
      } else if (kind === "catalogue-opened") {
        seen.opened = payload;
        seen.openedMb = webProcessMb(pid);
      } else if (kind === "catalogue-round") {
        seen.rounds.push(payload);
      } else if (kind === "catalogue-done") {
        seen.done = payload;
        seen.endMb = webProcessMb(pid);
        break;
      } else if (kind.startsWith("catalogue-step-")) {
        if (!window) window = xdotool(xenv, ["search", "--onlyvisible", "--pid", pid]).trim().split("\n").at(-1);
        xdotool(xenv, ["windowfocus", "--sync", window]);
        waiting = "a key's results";
        waitedFrom = Date.now();
        deadline = waitedFrom + giveUpMs;
        for (const command of payload.commands) xdotool(xenv, command);
        xdotool(xenv, ["key", "Pause"]);
      }
    }
  } finally {
    clearInterval(watch);
    sample();
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
    rmSync(folder, { recursive: true, force: true });
  }
  return seen;
}

const ms = (n) => (Number.isFinite(n) ? `${n.toFixed(0)} ms` : "-");
const spread = (times) =>
  times.length ? `median ${ms(quantile(times, 0.5))}, p95 ${ms(quantile(times, 0.95))}, worst ${ms(Math.max(...times))} (n=${times.length})` : "none";

const web = await startWebLoader();
log(`build: ${buildDir}; program pinned to cores ${options.cores}; a key every ${KEY_MS} ms${options.marks ? `; names with marks, typed ${options["typed-as"]}` : ""}`);
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log, shop: CATALOGUE_SHOP, file: "catalogue-shop.db" });
for (const name of options.pages.split(",")) {
  const dataDir = join(options.cache, `catalogue-run-${name}`);
  await freshCopy({ base, dataDir, startDriver, load: web.load, shop: CATALOGUE_SHOP });
  if (options.marks) await markNames({ dataDir, startDriver });
  const started = Date.now();
  const seen = await runPage(dataDir, name);
  log(`\n${PAGES[name].label} (${((Date.now() - started) / 1000).toFixed(0)} s)`);
  if (seen.opened) {
    log(`  opened: rows drawn ${ms(seen.opened.ms)} (the expenses page, opened the same way: ${ms(seen.opened.floor)}); ` +
      `${seen.opened.rows} rows and ${seen.opened.elements} elements in the page; web process ${mb(seen.openedMb)}`);
    const [drawing, waiting, laying, painting] = seen.opened.split.map(ms);
    log(`    of it: the menu's click to the rows in the page (React) ${drawing}, waiting for the frame ${waiting}, ` +
      `the frame's style and layout ${laying}, its paint ${painting}`);
    log(`  a frame at rest (the machine's own delay, measured before): ${spread(seen.opened.idleFrames)}`);
    const long = seen.opened.longTasks;
    log(`    while opening, the page's tasks over 50 ms: ${long.count}, together ${ms(long.sum)}, the longest ${ms(long.longest)}`);
  }
  const all = (field) => seen.rounds.flatMap((round) => round[field]);
  if (seen.rounds.length > 0) {
    const found = seen.rounds.at(-1).found;
    log(`  "${PAGES[name].query}" typed, each key pressed to its results drawn: ${spread(all("typed"))}`);
    log(`    the page's own part (input event to drawn): ${spread(all("typedPage"))}`);
    const parts = all("parts");
    log(`      of it, medians: the screen's handler and React ${ms(quantile(parts.map((p) => p[0]), 0.5))}, ` +
      `waiting for the frame ${ms(quantile(parts.map((p) => p[1]), 0.5))}, the frame's style and layout ${ms(quantile(parts.map((p) => p[2]), 0.5))}, ` +
      `its paint ${ms(quantile(parts.map((p) => p[3]), 0.5))}`);
    log(`    first key (every row matches): ${spread(seen.rounds.map((round) => round.typed[0]))}; at the end ${found.rows} rows drawn`);
    log(`  cleared (Ctrl+A, Backspace), pressed to every row drawn: ${spread(all("cleared"))}; the page's own part ${spread(all("clearedPage"))}`);
  }
  if (seen.stopped) log(`  stopped: ${seen.stopped}`);
  if (seen.done?.error) log(`  the page script stopped: ${seen.done.error}`);
  log(`  web process: peak ${mb(seen.peakMb)}${seen.done ? `, at the end ${mb(seen.endMb)}` : ""}`);
}
await web.close();

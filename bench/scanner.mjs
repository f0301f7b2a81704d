// The barcode scanner at the counter on the real program under Xvfb, pinned to two cores with
// taskset (the program, its web processes and its X server): keys sent as real X key events by
// xdotool, as a keyboard-wedge scanner sends them (the code's keys 3 or 10 ms apart, then Enter).
// On a shop of 3,000 products and one of 50,000 (the shops of long-day.mjs and large-shop.mjs,
// their caches reused) it prints, per case, the scans that landed and those lost: scans with the
// search box focused and with nothing focused, a scan into each number field of the sales screen
// and the weight prompt, and scans 0, 10 and 20 ms after pay; and for the first two, Enter to the
// line drawn (median/p95). Prints figures; asserts nothing.
//
// With --typed it runs, instead, words typed into the search box by hand (120 ms a key) on shops
// given 200 categories: each key's press to the catalogue drawn with that text's results
// (median/p95), and the category row as the screen opens (where the first tile stands), with a
// photograph of the screen in --photos (test-artifacts/ by default). --repeat types the words that
// many times over. Each key's figure is split: the key's wait for the page, the screen's key
// handlers, the catalogue's render to the tiles in the document, the wait for the frame, style and
// layout, and paint; each key over 100 ms is printed with its parts.
//
//   node bench/scanner.mjs [--scans 100] [--after-pay 5] [--cores 0,1] [--shops day,large]
//                          [--cache <folder>] [--typed [--categories 200] [--photos <folder>] [--repeat 1]
//                          [--marks [--typed-as loose|stored]]]
//
// With --typed --marks, a quarter of the names each carry marks or hamza forms (markNames in
// largeShopSeed.mjs), and two of them are typed too: as a cashier types them (loose: without
// marks, a plain alef), or as stored, which a search that does not fold needs to find them.
//
// --scans is per speed: 100 gives 200 scans a focus. Runs the build in $DAFREL_BUILD_DIR, else
// build/ (its tests/shell_probe_app and dafrel-stdio), with this checkout's page scripts.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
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
    scans: { type: "string", default: "100" },
    "after-pay": { type: "string", default: "5" },
    cores: { type: "string", default: "0,1" },
    shops: { type: "string", default: "day,large" },
    typed: { type: "boolean", default: false },
    categories: { type: "string", default: "200" },
    photos: { type: "string", default: join(repo, "test-artifacts") },
    repeat: { type: "string", default: "1" },
    marks: { type: "boolean", default: false },
    "typed-as": { type: "string", default: "loose" },
  },
});
const log = (text) => console.log(text);
const typedMarked = MARKED_QUERIES[options["typed-as"]];

const SHOPS = {
  day: { label: "3,000 products", file: "day-shop.db", shop: { products: 3_000, invoices: 50_000, clients: 1_000, creditSales: 750, payments: 250, years: 3, ownerPin: "1234" } },
  large: { label: "50,000 products", file: "large-shop.db", shop: SHOP },
};
// Products of the seed (bench/largeShopSeed.mjs): the k-th is sold by the piece unless k % 9 is 0
// (by the kilo) or 1; none of these is archived.
const seeded = (k) => ({ id: `P${String(k).padStart(5, "0")}`, code: `629${String(k).padStart(10, "0")}`, name: `صنف رقم ${k} من المخزن` });

const scripts = join(repo, "tests", "functional", "init_scripts");
const program = join(buildDir, "tests", "shell_probe_app");
// The photographer is this checkout's, whichever build the program comes from.
const photoTool = join(repo, "build", "bench", "screen_photo");

function xdotool(env, args) {
  const result = spawnSync("xdotool", args, { env, encoding: "utf8" });
  if (result.status !== 0) throw new Error(`xdotool ${JSON.stringify(args)}: ${result.stderr}`);
  return result.stdout;
}

/** Runs the page script on the shop in `dataDir`; answers its report. */
async function runOnShop(dataDir, settings, photoPrefix) {
  const folder = mkdtempSync(join(tmpdir(), "dafrel-scanner-"));
  const settingsFile = join(folder, "settings.js");
  writeFileSync(settingsFile, `globalThis.__DAFREL_SCAN_RUN__ = ${JSON.stringify(settings)};\n`);
  const tellDisplay = 'echo "[display] $DISPLAY $XAUTHORITY $$"; exec "$@" 2>&1';
  const child = spawn(
    "taskset",
    ["-c", options.cores, "xvfb-run", "-a", "-s", "-screen 0 1366x900x24", "sh", "-c", tellDisplay, "sh", program,
      `--init-script=${join(scripts, "page_driver.js")}`, `--init-script=${settingsFile}`, `--init-script=${join(scripts, "scanner_keys.js")}`],
    {
      detached: true,
      stdio: ["ignore", "pipe", "inherit"],
      env: { ...process.env, DAFREL_USER_DATA: dataDir, DAFREL_ALLOW_MULTI: "", HOME: folder, NO_AT_BRIDGE: "1", DBUS_SESSION_BUS_ADDRESS: "disabled:" },
    },
  );
  let xenv = null;
  let pid = "";
  let window = "";
  let done = null;
  try {
    for await (const line of createInterface({ input: child.stdout })) {
      const display = /^\[display\] (\S+) (\S+) (\d+)/.exec(line);
      if (display) {
        xenv = { ...process.env, DISPLAY: display[1], XAUTHORITY: display[2] };
        pid = display[3];
      }
      const step = /\[probe\] (scan-step-\d+|scan-done) (.*)$/.exec(line);
      if (!step) continue;
      const payload = JSON.parse(step[2]);
      if (step[1] === "scan-done") {
        done = payload;
        break;
      }
      if (!window) window = xdotool(xenv, ["search", "--onlyvisible", "--pid", pid]).trim().split("\n").at(-1);
      xdotool(xenv, ["windowfocus", "--sync", window]);
      for (const command of payload.commands) {
        if (command[0] === "photo") photograph(xenv, join(options.photos, `${photoPrefix}-${command[1]}.png`));
        else xdotool(xenv, command);
      }
      xdotool(xenv, ["key", "Pause"]);
    }
  } finally {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
    rmSync(folder, { recursive: true, force: true });
  }
  if (!done) throw new Error("the program ended before its report");
  return done;
}

function photograph(env, file) {
  if (!existsSync(photoTool)) return log(`  (no photograph: build ${photoTool} first)`);
  mkdirSync(dirname(file), { recursive: true });
  const result = spawnSync(photoTool, [file], { env, encoding: "utf8" });
  log(result.status === 0 ? `  photograph: ${file}` : `  photograph failed: ${result.stderr.trim()}`);
}

/** The shop's products spread over `count` categories, in the run's copy only. */
async function spreadCategories(dataDir, count) {
  const driver = startDriver(dataDir);
  try {
    await driver.invoke("db_open", { path: join(dataDir, "dafrel.db") });
    await driver.invoke("db_run", {
      sql: "UPDATE products SET category = 'تصنيف ' || (CAST(substr(id, 2) AS INTEGER) % ?)",
      params: [count],
    });
    await driver.invoke("db_all", { sql: "PRAGMA wal_checkpoint(TRUNCATE)", params: [] });
    await driver.invoke("db_close");
  } finally {
    await driver.close();
  }
}

const f = (n) => (Number.isFinite(n) ? n.toFixed(0) : "-");
const lostOf = (sent, landed) => `${landed}/${sent} landed, ${sent - landed} lost`;

function printTyped(typed) {
  const { layout } = typed;
  log(`  category row: ${layout.categories} buttons, ${layout.row_height} px high; first tile at y=${layout.first_tile_top} of a ` +
    `${layout.viewport.join(" x ")} page, ${layout.tiles_in_view} tiles wholly in view`);
  const ahead = Math.max(0, -Math.min(0, ...(typed.split ?? []).map((key) => key.wait)));
  const keys = typed.per_key.map((ms) => ms + ahead);
  log(`  each key → its results drawn: median ${f(quantile(keys, 0.5))} ms, p95 ${f(quantile(keys, 0.95))} ms, ` +
    `worst ${f(Math.max(...keys))} ms (n=${keys.length})`);
  if (typed.into_box?.length) {
    log(`    the key's press to its letter in the box: median ${f(quantile(typed.into_box, 0.5))} ms, p95 ${f(quantile(typed.into_box, 0.95))} ms`);
  }
  if (typed.idle_frames?.length) {
    const idle = typed.idle_frames.map(([, rest]) => rest);
    log(`    a frame at rest, its style, layout and paint: median ${f(quantile(idle, 0.5))} ms, p95 ${f(quantile(idle, 0.95))} ms (n=${idle.length})`);
  }
  printSplit(typed.split ?? []);
  for (const word of typed.words) {
    log(`    "${word.word}" (${word.keys} keys, ${word.pressed} pressed, gaps ${word.narrowest_gap}-${word.widest_gap} ms): ` +
      `last results drawn ${word.last_drawn_after_first_key} ms after the first key${word.missing ? `, ${word.missing} keys never shown` : ""}`);
  }
}

const SPLIT_PARTS = [
  ["wait", "the key's wait for the page"],
  ["handlers", "the screen's key handlers (the wedge; the catalogue's render when it draws within them)"],
  ["to_commit", "from there to the tiles in the document (the catalogue's render in a later task)"],
  ["to_frame", "the wait for the frame"],
  ["layout", "style and layout"],
  ["paint", "paint"],
];

/**
 * Each key's figure split into its parts, for the keys that change the tiles: medians and p95, and
 * each key over 100 ms on its own line. The keys' event times may run a few ms ahead of the page's
 * clock: the soonest handled key fixes how far.
 */
function printSplit(split) {
  if (split.length === 0) return;
  const ahead = Math.max(0, -Math.min(...split.map((key) => key.wait)));
  for (const key of split) {
    key.wait += ahead;
    if (key.drawn !== null) key.drawn += ahead;
    key.into_box = key.into_box === null ? null : key.into_box + ahead;
  }
  if (ahead > 0) log(`    (event times ran up to ${f(ahead)} ms ahead of the page's clock; the figures are corrected by it)`);
  const own = split.filter((key) => key.changes && key.own);
  if (own.length === 0) return;
  const changing = own.filter((key) => key.drawn !== null).map((key) => key.drawn);
  log(`    the keys that change the tiles: median ${f(quantile(changing, 0.5))} ms, p95 ${f(quantile(changing, 0.95))} ms, worst ${f(Math.max(...changing))} ms (n=${changing.length})`);
  const median = (name) => f(quantile(own.map((key) => key[name]), 0.5));
  const p95 = (name) => f(quantile(own.map((key) => key[name]), 0.95));
  log(`    split of those keys (n=${own.length}), median / p95:`);
  for (const [name, label] of SPLIT_PARTS) log(`      ${label}: ${median(name)} / ${p95(name)} ms`);
  const painted = own.map((key) => SPLIT_PARTS.reduce((sum, [name]) => sum + key[name], 0));
  log(`      the press to the paint done: ${f(quantile(painted, 0.5))} / ${f(quantile(painted, 0.95))} ms`);
  const released = own.filter((key) => key.released_before).length;
  log(`      keys whose letter reached the box before their results: ${released} of ${own.length}`);
  const slow = split.filter((key) => key.drawn !== null && key.drawn > 100).sort((a, b) => b.drawn - a.drawn).slice(0, 12);
  for (const key of slow) {
    log(`      slow key ${key.key + 1}${key.first ? " (first)" : ""}${key.own ? "" : " (drawn with a later key)"}: ${f(key.drawn)} ms = ` +
      SPLIT_PARTS.map(([name]) => `${name} ${f(key[name])}`).join(", ") +
      (key.into_box === null ? "" : `; letter in the box at ${f(key.into_box)} ms`) +
      (key.releases_between.length ? `; letters let into the box meanwhile (at, their render): ${key.releases_between.map(([at, ms]) => `${f(at)}+${f(ms)}`).join(" ")} ms` : ""));
  }
}

function printReport(seen) {
  if (seen.typed_search) printTyped(seen.typed_search);
  // The keys' event times and the page's clock may stand a few ms apart (the X server's time
  // converted); the Enter the page got round to soonest fixes how far: it cannot be handled before
  // it was pressed.
  const handled = Object.values(seen).flatMap((cell) => cell?.handled ?? []);
  const ahead = Math.max(0, -Math.min(0, ...handled));
  if (ahead > 0) log(`  (event times ran up to ${f(ahead)} ms ahead of the page's clock; the times below are corrected by it)`);
  for (const [name, label] of [["search_3ms", "search box focused, 3 ms a key"], ["search_10ms", "search box focused, 10 ms a key"],
    ["nothing_3ms", "nothing focused, 3 ms a key"], ["nothing_10ms", "nothing focused, 10 ms a key"]]) {
    const cell = seen[name];
    if (!cell) continue;
    const drawn = cell.drawn.map((ms) => ms + ahead);
    const spread = cell.spread ? ` (${cell.spread} pressed too far apart to be a scan)` : "";
    log(`  ${label.padEnd(34)} ${lostOf(cell.sent, cell.landed).padEnd(26)}${spread} not found ${String(cell.not_found).padStart(3)}` +
      `   Enter → line drawn median ${f(quantile(drawn, 0.5))} ms, p95 ${f(quantile(drawn, 0.95))} ms (n=${drawn.length})` +
      (cell.handled ? `; Enter handled ${f(quantile(cell.handled, 0.5) + ahead)} ms after its press` : ""));
  }
  if (seen.fields) {
    for (const [name, cell] of Object.entries(seen.fields)) {
      if (name === "cart") continue;
      if (cell.error) {
        log(`  scan into ${name.padEnd(24)} stopped: ${cell.error}`);
        continue;
      }
      const kept = cell.value === cell.typed;
      log(`  scan into ${name.padEnd(24)} ${cell.added ? "landed" : "lost  "}; field ${kept ? "kept" : "changed"} ("${cell.typed}" → "${cell.value}")` +
        (cell.as_scan ? "" : " (pressed too far apart to be a scan)"));
    }
  }
  if (seen.after_pay) {
    for (const ms of [...new Set(seen.after_pay.map((cell) => cell.ms))]) {
      const cells = seen.after_pay.filter((cell) => cell.ms === ms);
      const landed = cells.filter((cell) => cell.landed).length;
      const spread = cells.filter((cell) => !cell.as_scan).length;
      const codes = cells.flatMap((cell) => cell.not_found);
      log(`  scan ${String(ms).padStart(2)} ms after pay               ${lostOf(cells.length, landed)}${spread ? ` (${spread} pressed too far apart)` : ""}${codes.length ? `  (${codes.join("; ")})` : ""}`);
    }
  }
}

const web = await startWebLoader();
log(`build: ${buildDir}; program pinned to cores ${options.cores}`);
const scans = Number(options.scans);
const afterPay = Number(options["after-pay"]);
for (const key of options.shops.split(",")) {
  const { label, file, shop } = SHOPS[key];
  const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log, shop, file });
  const dataDir = join(options.cache, `scanner-run-${key}`);
  await freshCopy({ base, dataDir, startDriver, load: web.load, shop });
  if (options.typed) await spreadCategories(dataDir, Number(options.categories));
  if (options.typed && options.marks) await markNames({ dataDir, startDriver });
  const started = Date.now();
  const typedRun = {
    pin: shop.ownerPin,
    missWaitMs: 10000,
    // A name, a part of one and a 13-digit code, twice each; with --marks two marked names too.
    typedWords: Array.from({ length: Number(options.repeat) }, () =>
      [seeded(4821).name.slice(0, 12), `رقم 3707`, seeded(4821).code,
        ...(options.marks ? [typedMarked.product, typedMarked.productWithHamza] : [])].flatMap((word) => [word, word])).flat(),
    cases: ["typed_search"],
  };
  const report = await runOnShop(dataDir, options.typed ? typedRun : {
    pin: shop.ownerPin,
    scans,
    perStep: 1,
    timed: true,
    // A scan the page lost says nothing when its toast repeats the one before: 3 s is a miss.
    missWaitMs: 3000,
    afterPay: [0, 10, 20].flatMap((ms) => Array.from({ length: afterPay }, () => ms)),
    milk: seeded(2),
    bread: seeded(4),
    cheese: { ...seeded(9), unit: "كيلو" },
    cases: ["search_3ms", "search_10ms", "nothing_3ms", "nothing_10ms", "fields", "after_pay"],
  }, `scanner-${key}`);
  log(`\n${label} (${((Date.now() - started) / 1000).toFixed(0)} s)${report.error ? ` — stopped: ${report.error}` : ""}`);
  printReport(report.seen);
}
await web.close();

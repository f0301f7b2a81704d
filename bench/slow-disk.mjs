// A slow disk at the counter: the real program under xvfb-run, pinned to two cores, presses a
// 5-line cash sale on its sales screen while a preloaded library (tests/disk_fault) delays every
// flush (fsync/fdatasync) of the data folder by 0, 20, 80 and 250 ms. For each delay: `--presses`
// sales each pressed 1 s after the last one was drawn, then as many back to back, pressed to saved
// (median/p90) and the flushes per sale (counted by the library), beside the floor: the same rows
// written by a C program in one transaction on the same disk with the same delay
// (bench/large_shop_floor). The shop is small (300 products, 2,000 invoices), kept in the cache
// folder. Prints figures; asserts nothing.
//
//   node bench/slow-disk.mjs [--delays 0,20,80,250] [--presses 20] [--cores 0,1] [--cache <folder>]
//                            [--program <another build's bench/large_shop_program>]
//
// Needs the host build (dafrel-stdio, bench/large_shop_program, bench/large_shop_floor,
// tests/libdisk_fault.so) in $DAFREL_BUILD_DIR, else in build/.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy } from "./largeShopSeed.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    cache: { type: "string", default: join(buildDir, "bench-cache") },
    delays: { type: "string", default: "0,20,80,250" },
    presses: { type: "string", default: "20" },
    cores: { type: "string", default: "0,1" },
    // Another build of the program (an earlier version, for before/after figures).
    program: { type: "string", default: "" },
  },
});
const log = (text) => console.log(text);
const SHOP = { products: 300, invoices: 2_000, clients: 100, creditSales: 50, payments: 20, years: 1, ownerPin: "1234" };
const FLOOR_SALES = 20;
const library = join(buildDir, "tests", "libdisk_fault.so");
if (!existsSync(library)) throw new Error(`the disk-fault library is missing at ${library}; build the host first`);

const web = await startWebLoader();
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log, shop: SHOP, file: "slow-disk-shop.db" });
const dataDir = join(options.cache, "slow-disk-run");

/** The library's environment for one delay; its trace counts the flushes. */
function slowDisk(delayMs) {
  const trace = join(options.cache, "slow-disk-flushes.txt");
  rmSync(trace, { force: true });
  return {
    trace,
    env: { LD_PRELOAD: library, DISK_FAULT_ROOT: dataDir, DISK_FAULT_DELAY_MS: String(delayMs), DISK_FAULT_TRACE: trace },
  };
}

const flushLines = (trace) => (existsSync(trace) ? readFileSync(trace, "utf8").split("\n").filter(Boolean) : []);

/** The flushes by file ("dafrel.db-wal" …) among the trace's lines from `from` to `to`. */
function flushesByFile(lines) {
  const counts = {};
  for (const line of lines) {
    const name = line.split(" ")[0];
    counts[name] = (counts[name] ?? 0) + 1;
  }
  return counts;
}

/** The real program's two sets at one delay: pressed to saved and the flushes of each set. */
async function programRun(delayMs) {
  const dbPath = await freshCopy({ base, dataDir, startDriver, load: web.load, shop: SHOP });
  const disk = slowDisk(delayMs);
  const program = options.program || join(buildDir, "bench", "large_shop_program");
  const xvfb = ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24", program];
  const child = spawn("taskset", ["-c", options.cores, ...xvfb], {
    env: {
      ...process.env,
      ...disk.env,
      DAFREL_USER_DATA: dataDir,
      DAFREL_BENCH_PIN: SHOP.ownerPin,
      DAFREL_BENCH_MODE: "paced",
      DAFREL_BENCH_PRESSES: options.presses,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((done) => child.on("close", done));
  const sets = {};
  const marks = {};
  for await (const line of createInterface({ input: child.stdout })) {
    const match = /^(?:\[bench\] )?(set-begin|set-end|set) (.*)$/.exec(line);
    if (!match) {
      if (/failed|error/i.test(line)) log(line);
      continue;
    }
    const [, kind, rest] = match;
    if (kind === "set") {
      const figures = JSON.parse(rest);
      sets[figures.kind] = { ...figures, flushes: flushesByFile(flushLines(disk.trace).slice(marks[figures.kind].begin, marks[figures.kind].end)) };
    } else {
      marks[rest] = { ...marks[rest], [kind === "set-begin" ? "begin" : "end"]: flushLines(disk.trace).length };
    }
  }
  await exited;
  return { sets, dbPath };
}

/** The C floor on the run's file with the same delay: its median sale, and its flushes per sale. */
function floorRun(dbPath, delayMs) {
  const disk = slowDisk(delayMs);
  const output = execFileSync("taskset", ["-c", options.cores, join(buildDir, "bench", "large_shop_floor"), dbPath, String(FLOOR_SALES)], {
    encoding: "utf8",
    env: { ...process.env, ...disk.env },
  });
  const median = Number(/median\s+([\d.]+)/.exec(output)?.[1] ?? Number.NaN);
  return { median, output: output.trim(), flushes: flushLines(disk.trace).length };
}

const f = (n, digits = 0) => (Number.isFinite(n) ? n.toFixed(digits) : "-");
const perSale = (counts, sales) =>
  Object.entries(counts)
    .map(([name, count]) => `${name.replace(/^dafrel\.db/, "db")} ${f(count / sales, 2)}`)
    .join(", ") || "none";

log(`shop: ${SHOP.products} products, ${SHOP.invoices}+ invoices; ${options.presses} sales a set; program pinned to cores ${options.cores}`);
log(`load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}`);
const presses = Number(options.presses);
const summary = [];
try {
  for (const delay of options.delays.split(",").map(Number)) {
    const { sets, dbPath } = await programRun(delay);
    const floor = floorRun(dbPath, delay);
    log(`\nflush +${delay} ms: floor (C, one transaction) ${floor.output}`);
    for (const kind of ["paced", "back-to-back"]) {
      const set = sets[kind];
      if (!set) {
        log(`  ${kind}: no figures (the run failed)`);
        continue;
      }
      const median = quantile(set.saved, 0.5);
      log(`  ${kind.padEnd(12)} pressed to saved median ${f(median)} ms, p90 ${f(quantile(set.saved, 0.9))} ms` +
        ` (x${f(median / floor.median, 2)} the floor); flushes per sale: ${perSale(set.flushes, presses)}`);
      summary.push({ delay, kind, median, ratio: median / floor.median });
    }
  }
} finally {
  await web.close();
}
log("\nsummary (pressed to saved median, times the floor):");
for (const row of summary) log(`  +${String(row.delay).padStart(3)} ms ${row.kind.padEnd(12)} ${f(row.median).padStart(5)} ms  x${f(row.ratio, 2)}`);

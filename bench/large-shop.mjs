// The till on a large shop: 50,000 products, 1,000,000 invoices over three years and 20,000 debt
// rows (generated once in bulk and kept in the cache folder). Prints medians and p99 of
//   - the seven loads of the data reload, through the stdio driver and in the real program;
//   - a sale pressed while the reload after a sale runs;
//   - a 5-line cash sale through the stdio driver and in the real program, with its host calls,
//     beside a C program writing the same rows in one transaction (the floor of that sale);
//   - listInvoices (today, 200 newest, 7 and 30 days) and the search by number, id, client
//     name and no match;
//   - from the PIN accepted to the sales screen ready, in the real program.
// With --two-core, only the till as an old two-core machine meets it: the real program, its
// Xvfb and its web processes pinned to two cores (taskset), a 5-line sale pressed on the sales
// screen again and again, back to back and after a pause, while the books' first fold still runs
// at idle and after a books request finished it: pressed to saved, to the toast and to the
// reload drawn, with the load average of the machine before and after.
// Prints figures; asserts nothing.
//
//   node bench/large-shop.mjs [--cache <folder>] [--runs <n>] [--no-program]
//   node bench/large-shop.mjs --two-core [--cores 0,1] [--presses <n>] [--cache <folder>]
//
// Needs the host build (dafrel-stdio, bench/large_shop_floor, bench/large_shop_program) in
// $DAFREL_BUILD_DIR, else in build/; the real program runs under xvfb-run. The cache folder
// (default: bench-cache in the build folder) holds the generated shop, about 2 GB.
import { execFileSync, spawnSync } from "node:child_process";
import { statSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { figureLine, sampleTimes } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy, SHOP } from "./largeShopSeed.mjs";
import { listCases, saleItems, seven } from "./largeShopCases.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    cache: { type: "string", default: join(buildDir, "bench-cache") },
    runs: { type: "string", default: "20" },
    "no-program": { type: "boolean", default: false },
    "two-core": { type: "boolean", default: false },
    cores: { type: "string", default: "0,1" },
    presses: { type: "string", default: "30" },
  },
});
const RUNS = Number(options.runs);
const log = (text) => console.log(text);
const loadLine = () => `load average ${loadavg().map((n) => n.toFixed(1)).join(" ")}`;

const web = await startWebLoader();
const load = web.load;
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load, log });
const dataDir = join(options.cache, "run");
const dbPath = await freshCopy({ base, dataDir, startDriver, load });
log(`shop: ${SHOP.products} products, ${SHOP.invoices}+ invoices over ${SHOP.years} years, ` +
  `${SHOP.creditSales + SHOP.payments} debt rows; file ${(statSync(dbPath).size / 2 ** 30).toFixed(2)} GB in ${dataDir}`);

/** The real program under xvfb-run on the run's copy, its figures straight to this output. */
function runProgram(extraEnv, pinned) {
  const xvfb = ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24", join(buildDir, "bench", "large_shop_program")];
  const [command, ...args] = pinned ? ["taskset", "-c", options.cores, ...xvfb] : xvfb;
  spawnSync(command, args, {
    env: { ...process.env, DAFREL_USER_DATA: dataDir, DAFREL_BENCH_RUNS: String(RUNS), DAFREL_BENCH_PIN: SHOP.ownerPin, ...extraEnv },
    stdio: ["ignore", "inherit", "inherit"],
  });
}

if (options["two-core"]) {
  await web.close();
  log(`\n[real program pinned to cores ${options.cores}, sales screen presses] (under xvfb-run)`);
  log(`before: ${loadLine()}`);
  runProgram({ DAFREL_BENCH_MODE: "presses", DAFREL_BENCH_PRESSES: options.presses }, true);
  log(`after: ${loadLine()}`);
  process.exit(0);
}

const { createPlatform } = await load("/boot/platform.ts");
const { createBackend } = await load("/backend/createBackend.ts");
const driver = startDriver(dataDir);
let hostCalls = 0;
const countedInvoke = (cmd, args) => {
  hostCalls += 1;
  return driver.invoke(cmd, args);
};
try {
  const platform = await createPlatform({ invoke: countedInvoke, shell: () => Promise.reject("no windows here") });
  const bootStart = performance.now();
  const backend = await createBackend(platform);
  log(`backend boot on this file (migrations and boot statements): ${(performance.now() - bootStart).toFixed(0)} ms`);
  const call = async (op, payload = {}) => {
    const result = await backend.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  };
  const db = (action, payload = {}) => call("db", { action, payload });
  const [owner] = (await call("auth.status")).users;
  await call("auth.login", { user_id: owner.id, pin: SHOP.ownerPin });

  const reload = () => Promise.all(seven.map(([action, payload]) => backend.invoke("db", { action, payload })));
  const sizes = (await reload()).map((answer, i) => `${seven[i][0]} ${answer.ok ? JSON.stringify(answer.data).length : answer.code}`);
  log(`\n[stdio driver] answer sizes in characters: ${sizes.join(", ")}`);
  log(figureLine("refreshAll: the seven loads at once", await sampleTimes(RUNS, 2, reload)));

  let saleNo = 0;
  const sale = () => {
    saleNo += 1;
    const id = `INV-${9_000_000 + saleNo}-S${(Date.now() % 46656).toString(36).toUpperCase()}`;
    return db("completeSaleFast", {
      invoice: { id, payment: "cash", merchant_id: "", status: "paid", created_at: new Date().toISOString() },
      items: saleItems,
      client: null,
      loyalty_client_upd: null,
      debt_txn: null,
    });
  };
  let callsPerSale = 0;
  const sales = await sampleTimes(RUNS, 5, async () => {
    const before = hostCalls;
    await sale();
    callsPerSale = hostCalls - before;
  });
  log(figureLine("5-line cash sale (completeSaleFast)", sales, `  host calls ${callsPerSale}`));
  log(figureLine("a sale, then the seven loads", await sampleTimes(RUNS, 1, async () => {
    await sale();
    await reload();
  })));
  const waits = [];
  for (let i = 0; i < Math.min(RUNS, 10); i++) {
    await sale();
    const reloading = reload();
    const start = performance.now();
    await sale();
    waits.push(performance.now() - start);
    await reloading;
  }
  log(figureLine("a sale pressed as the post-sale reload starts", waits));

  for (const [label, payload] of listCases(Date.now())) {
    const answer = await db("listInvoices", payload);
    log(figureLine(`listInvoices ${label}`, await sampleTimes(RUNS, 1, () => db("listInvoices", payload)),
      `  ${answer.invoices.length} of ${answer.matching}`));
  }

  // The floor: the same rows written by a C program in one transaction, same connection settings.
  const floor = execFileSync(join(buildDir, "bench", "large_shop_floor"), [dbPath, String(RUNS)], { encoding: "utf8" });
  log(floor.trimEnd());
} finally {
  await driver.close();
  await web.close();
}

if (!options["no-program"]) {
  log("\n[real program, page bridge] (under xvfb-run)");
  runProgram({}, false);
}

// The start of the large shop of large-shop.mjs (its cache reused): the backend's boot on its
// 1.35 GB file, and the start's bounded check of that file, which runs beside the sales. Prints
// figures; asserts nothing.
//
//   node bench/start-check.mjs [--cache <folder>] [--runs <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/.
import { statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { figureLine, sampleTimes } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { ensureLargeShop, freshCopy } from "./largeShopSeed.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const { values: options } = parseArgs({
  options: {
    cache: { type: "string", default: join(buildDir, "bench-cache") },
    runs: { type: "string", default: "5" },
  },
});
const RUNS = Number(options.runs);
const log = (text) => console.log(text);

const web = await startWebLoader();
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log });
const dataDir = join(options.cache, "start-run");
const dbPath = await freshCopy({ base, dataDir, startDriver, load: web.load });
log(`file ${(statSync(dbPath).size / 2 ** 30).toFixed(2)} GB in ${dataDir}`);

const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const { LIVE_CHECK_LIMIT_MS } = await web.load("/backend/backups/liveFileCheck.ts");
const platformOn = (driver) =>
  createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });

// Each start on a host of its own, as the program starts; the check is timed apart below.
const starts = await sampleTimes(RUNS, 1, async () => {
  const driver = startDriver(dataDir);
  try {
    await createBackend(await platformOn(driver), { checkLiveFile: false });
    await driver.invoke("db_close");
  } finally {
    await driver.close();
  }
});
log(figureLine("start: the backend's boot on the file", starts));

const driver = startDriver(dataDir);
try {
  const platform = await platformOn(driver);
  const answers = [];
  const checks = await sampleTimes(RUNS, 0, async () => {
    answers.push((await platform.quickCheck(dbPath, LIVE_CHECK_LIMIT_MS)).state);
  });
  log(figureLine("the start's check of the file", checks, `  answers ${[...new Set(answers)].join(", ")}`));
} finally {
  await driver.close();
  await web.close();
}

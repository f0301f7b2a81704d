// The start of the large shop of large-shop.mjs (its cache reused): the backend's boot on its
// 1.35 GB file, and the start's bounded check of that file, which runs beside the sales. Prints
// figures; asserts nothing.
//
//   node bench/start-check.mjs [--cache <folder>] [--runs <n>] [--web <folder> --start-only]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/. To time the start of
// an earlier commit on the same file, give its build in $DAFREL_BUILD_DIR, its web folder in
// --web, this checkout's cache in --cache, and --start-only (the check is not in that code).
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
    web: { type: "string", default: join(repo, "web") },
    "start-only": { type: "boolean", default: false },
  },
});
const RUNS = Number(options.runs);
const log = (text) => console.log(text);

const web = await startWebLoader(resolve(options.web));
const base = await ensureLargeShop({ cacheDir: options.cache, startDriver, load: web.load, log });
const dataDir = join(options.cache, "start-run");
const dbPath = await freshCopy({ base, dataDir, startDriver, load: web.load });
log(`file ${(statSync(dbPath).size / 2 ** 30).toFixed(2)} GB in ${dataDir}`);

const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const platformOn = (driver) =>
  createPlatform({ invoke: driver.invoke, shell: () => Promise.reject("no windows here") });

// Each start on a host of its own, as the program starts, timed from the host's launch until the
// backend is ready; the host's exit waits for a check under way, outside the time, so no check
// reads beside the next start.
async function timeStarts(backendOptions) {
  const times = [];
  for (let run = 0; run <= RUNS; run++) {
    const began = performance.now();
    const driver = startDriver(dataDir);
    try {
      await createBackend(await platformOn(driver), backendOptions);
      if (run > 0) times.push(performance.now() - began);
      await driver.invoke("db_close");
    } finally {
      await driver.close();
    }
  }
  return times;
}
log(figureLine("start: the backend's boot on the file", await timeStarts({ checkLiveFile: false })));
if (options["start-only"]) {
  await web.close();
  process.exit(0);
}
log(figureLine("start: the boot with the check beside it", await timeStarts({ checkLiveFile: true })));

const { LIVE_CHECK_LIMIT_MS } = await web.load("/backend/backups/liveFileCheck.ts");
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

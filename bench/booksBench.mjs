// What the books' benchmarks share: their options, the page loader, the generated three years of
// books (kept in the cache folder) and a copy of them opened for one run.
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";
import { BOOKS, ensureBooksShop, openBooksCopy } from "./booksSeed.mjs";

export async function startBooksBench() {
  const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
  const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
  const { values: options } = parseArgs({
    options: {
      cache: { type: "string", default: join(buildDir, "bench-cache") },
      runs: { type: "string", default: "30" },
      invoices: { type: "string", default: String(BOOKS.invoices) },
    },
  });
  const log = (text) => console.log(text);
  const web = await startWebLoader();
  const base = await ensureBooksShop({
    cacheDir: options.cache,
    startDriver,
    load: web.load,
    log,
    invoices: Number(options.invoices),
  });
  return {
    runs: Number(options.runs),
    log,
    web,
    load: web.load,
    /** A fresh copy of the books for this run; `prepare` adds to it before the backend opens. */
    openCopy: ({ name, prepare, options: backendOptions }) =>
      openBooksCopy({
        base,
        cacheDir: options.cache,
        name,
        startDriver,
        load: web.load,
        prepare,
        options: backendOptions,
      }),
  };
}

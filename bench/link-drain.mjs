// A linked till's long day apart and its drain: the till sells `--sales` sales while the main till
// cannot be reached, then the link comes back and the till pushes its backlog while the main
// till's cashier rings a sale every `--every` ms. Prints the drain's time and rate, and the main
// till's sale (sent to saved) p50/p95/max while idle and during the drain. Prints figures; asserts
// nothing.
//
//   node bench/link-drain.mjs [--sales 1000] [--every 250] [--idle 40] [--web <web folder>]
//
// Two real backends over their own host processes and data folders; the till's requests reach
// the main till's shop-network handler in this process instead of over a socket, so the figures
// are the main till's queue and books, not the network. `--web` loads another checkout's web code
// (for figures before a change). Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else
// in build/.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: {
    sales: { type: "string", default: "1000" },
    every: { type: "string", default: "250" },
    idle: { type: "string", default: "40" },
    web: { type: "string" },
  },
});
const SALES = Number(options.sales);
const EVERY_MS = Number(options.every);
const IDLE_SALES = Number(options.idle);
const PIN = "1234";

const web = await startWebLoader(options.web ? resolve(options.web) : undefined);
const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const { salePayload } = await web.load("/test/postingFixture.ts");

const folders = [];
const drivers = [];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function startBackend(lanFetch) {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-bench-"));
  folders.push(dataDir);
  const driver = startDriver(dataDir);
  drivers.push(driver);
  const platform = await createPlatform({
    invoke: driver.invoke,
    shell: () => Promise.reject("no windows here"),
  });
  const backend = await createBackend(lanFetch ? { ...platform, lanFetch } : platform);
  const call = async (op, payload = {}) => {
    const result = await backend.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  };
  return { backend, call, action: (name, payload) => call("db", { action: name, payload }) };
}

const figures = (label, times) => {
  const ms = (q) => `${quantile(times, q).toFixed(0).padStart(5)} ms`;
  return `${label.padEnd(40)} p50 ${ms(0.5)}  p95 ${ms(0.95)}  max ${ms(1)}  (n=${times.length})`;
};

try {
  const main = await startBackend();
  await main.call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: PIN });
  await main.action("upsertShop", { lan_enabled: true });
  const [tea] = await main.action("insertProduct", { id: "TEA", name: "شاي", sell: 10, qty: 1e6 });
  const owner = (await main.call("auth.status", {})).users[0];

  let apart = false;
  const lanFetch = async (_host, _port, { path, token, body }) => {
    if (apart) throw new Error("لا اتصال");
    const result = await main.backend.invoke("lan.request", { method: "POST", path, token, body });
    if (!result.ok) return { status: 500, body: JSON.stringify({ code: result.code }) };
    return { status: result.data.status, body: JSON.stringify(result.data.json) };
  };
  const till = await startBackend(lanFetch);
  const { code } = await main.call("lan.pairStart", { role: "cashier" });
  await till.call("link.join", { address: "127.0.0.1", code, name: "كاشير 2" });
  await till.call("auth.login", { user_id: owner.id, pin: PIN });

  const line = (qty) => [{ product_id: tea.id, name: tea.name, qty, price: 10 }];
  let mainSales = 0;
  const mainSale = async () => {
    const start = performance.now();
    await main.action("completeSaleFast", salePayload(`INV-M${++mainSales}`, line(1)));
    return performance.now() - start;
  };
  // Every `EVERY_MS` a sale starts, whether or not the one before has been answered.
  async function ringWhile(running) {
    const times = [];
    const out = [];
    while (running()) {
      out.push(mainSale().then((ms) => times.push(ms)));
      await sleep(EVERY_MS);
    }
    await Promise.all(out);
    return times;
  }

  apart = true;
  await till.backend.linkTick();
  const ringStart = performance.now();
  for (let i = 1; i <= SALES; i++) {
    await till.action("completeSaleFast", salePayload(`INV-T${i}`, line(1 + (i % 3))));
  }
  console.log(
    `${SALES} sales rung on the linked till while apart in ${((performance.now() - ringStart) / 1000).toFixed(1)} s`,
  );

  let idleLeft = IDLE_SALES;
  const idle = await ringWhile(() => idleLeft-- > 0);
  console.log(figures("main till's sale, idle", idle));

  apart = false;
  let draining = true;
  const drainStart = performance.now();
  const during = ringWhile(() => draining);
  await till.backend.linkTick();
  const drainMs = performance.now() - drainStart;
  draining = false;
  const status = await till.call("link.status", {});
  const duringTimes = await during;
  console.log(
    `drain of ${SALES} sales: ${(drainMs / 1000).toFixed(1)} s, ${((SALES * 1000) / drainMs).toFixed(0)} sales/s; pending after it ${status.pending}, rejected ${status.rejected}`,
  );
  console.log(figures("main till's sale, during the drain", duringTimes));
  await till.backend.shutdown();
  await main.backend.shutdown();
} finally {
  for (const driver of drivers) await driver.close();
  await web.close();
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
}

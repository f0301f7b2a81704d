// The shop-network server of the real program under load: 32 tablets at once, each sending a fixed
// number of requests one after another (the waiter page, a script file, and an API request that
// the page's router answers), each on a connection of its own. Prints p50 and p99 per kind and the
// count of each status. Runs build/dafrel under xvfb-run on 127.0.0.1 (DAFREL_LAN_BIND), with a
// data folder whose shop has the network switched on.
//
//   node bench/lan-server.mjs [requests per client, default 60]
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { request } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startDriver } from "./benchHost.mjs";
import { quantile } from "./benchFigures.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const clients = 32;
const perClient = Number(process.argv[2] ?? 60);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function freePort() {
  return new Promise((done) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

function startProgram(dataDir, port) {
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1366x900x24", join(buildDir, "dafrel")], {
    env: {
      ...process.env,
      DAFREL_USER_DATA: dataDir,
      DAFREL_ALLOW_MULTI: "",
      DAFREL_LAN_BIND: "127.0.0.1",
      DAFREL_LAN_PORT: String(port),
    },
    stdio: "ignore",
    detached: true,
  });
  const exited = new Promise((done) => child.on("close", done));
  return {
    exited,
    // The program takes its exit backup on a close signal, then ends.
    async stop() {
      process.kill(-child.pid, "SIGTERM");
      await Promise.race([exited, sleep(20000)]);
    },
  };
}

function get(port, path, headers = {}) {
  return new Promise((done) => {
    const started = performance.now();
    const call = request(
      { host: "127.0.0.1", port, path, agent: false, headers: { Host: `127.0.0.1:${port}`, ...headers } },
      (response) => {
        response.resume();
        response.on("end", () => done({ status: response.statusCode, ms: performance.now() - started }));
      },
    );
    call.on("error", (error) => done({ status: error.code ?? "error", ms: performance.now() - started }));
    call.end();
  });
}

async function waitFor(what, check, limitMs = 60000) {
  const until = Date.now() + limitMs;
  while (Date.now() < until) {
    if (await check()) return;
    await sleep(300);
  }
  throw new Error(`gave up waiting for ${what}`);
}

// A first start makes the database; the shop's network is then switched on in it.
async function prepareDataFolder(dataDir, port) {
  const first = startProgram(dataDir, port);
  const dbPath = join(dataDir, "dafrel.db");
  await waitFor("the database", () => existsSync(dbPath));
  await sleep(3000);
  await first.stop();
  const driver = startDriver(dataDir);
  await driver.invoke("db_open", { path: dbPath });
  await driver.invoke("db_run", {
    sql: `INSERT INTO settings (key, value_json) VALUES ('shop', '{"lan_enabled":true}')
          ON CONFLICT(key) DO UPDATE SET value_json = json_set(value_json, '$.lan_enabled', json('true'))`,
    params: [],
  });
  await driver.invoke("db_close");
  await driver.close();
}

const kinds = [
  { name: "waiter page (/?screen=waiter)", path: "/?screen=waiter" },
  { name: "script file", path: null },
  { name: "forwarded API request", path: "/lan/api/tables", headers: { Authorization: "Bearer " + "0".repeat(64) } },
];

async function main() {
  const script = readdirSync(join(buildDir, "web-dist", "assets")).find((name) => name.endsWith(".js"));
  kinds[1].path = `/assets/${script}`;
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-lan-bench-"));
  const port = await freePort();
  let program;
  try {
    await prepareDataFolder(dataDir, port);
    program = startProgram(dataDir, port);
    await waitFor("the shop-network server", async () => (await get(port, "/")).status === 302);

    const times = kinds.map(() => []);
    const statuses = new Map();
    const started = performance.now();
    await Promise.all(
      Array.from({ length: clients }, async (_, client) => {
        for (let i = 0; i < perClient; i++) {
          const k = (client + i) % kinds.length;
          const { status, ms } = await get(port, kinds[k].path, kinds[k].headers);
          times[k].push(ms);
          const key = `${kinds[k].name}: ${status}`;
          statuses.set(key, (statuses.get(key) ?? 0) + 1);
        }
      }),
    );
    const seconds = (performance.now() - started) / 1000;

    console.log(`${clients} clients x ${perClient} requests, ${(clients * perClient / seconds).toFixed(0)} requests/s`);
    kinds.forEach((kind, k) => {
      const ms = (q) => quantile(times[k], q).toFixed(1).padStart(8);
      console.log(`${kind.name.padEnd(34)} p50 ${ms(0.5)} ms  p99 ${ms(0.99)} ms  (n=${times[k].length})`);
    });
    for (const [key, count] of [...statuses].sort()) console.log(`  ${key.padEnd(44)} ${count}`);
  } finally {
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();

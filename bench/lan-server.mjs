// The shop-network server of the real program under load: 32 tablets at once, each sending a fixed
// number of requests one after another (the waiter page, a script file, and an API request that
// the page's router answers), each on a connection of its own and from a loopback address of its
// own, as each tablet has. Prints p50 and p99 per kind and the count of each status. Runs
// build/dafrel under xvfb-run on 127.0.0.1 (DAFREL_LAN_BIND), with a data folder whose shop has
// the network switched on. With greedy devices asked for, a second run follows: each of them holds
// its share of connections with a request line alone and reconnects 10 ms after each is closed,
// while one paired phone polls every 300 ms; prints what the phone's polls got.
//
//   node bench/lan-server.mjs [requests per client, default 60] [greedy devices, default 0]
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Worker } from "node:worker_threads";
import { quantile } from "./benchFigures.mjs";
import { buildDir, deviceAddress, freePort, prepareDataFolder, send, sleep, startProgram, waitFor } from "./lanProgram.mjs";

const clients = 32;
const perClient = Number(process.argv[2] ?? 60);
const greedyDevices = Number(process.argv[3] ?? 0);
const GREEDY_SHARE = 8;
const GREEDY_RECONNECT_MS = 10;
const POLLS = 40;
const POLL_EVERY_MS = 300;
const phone = { token: randomBytes(32).toString("hex"), from: "127.0.0.7" };
const get = (port, path, headers, from) => send(port, "GET", path, { headers, from });

const kinds = [
  { name: "waiter page (/?screen=waiter)", path: "/?screen=waiter" },
  { name: "script file", path: null },
  { name: "forwarded API request", path: "/lan/api/tables", headers: { Authorization: `Bearer ${phone.token}` } },
];

async function main() {
  const script = readdirSync(join(buildDir, "web-dist", "assets")).find((name) => name.endsWith(".js"));
  kinds[1].path = `/assets/${script}`;
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-lan-bench-"));
  const port = await freePort();
  let program;
  try {
    const now = new Date().toISOString();
    await prepareDataFolder(dataDir, port, {}, [
      {
        sql: "INSERT INTO lan_devices (id, name, role, token_hash, created_at) VALUES (?, ?, ?, ?, ?)",
        params: ["DBENCHPHONE", "phone", "waiter", createHash("sha256").update(phone.token).digest("hex"), now],
      },
    ]);
    program = startProgram(dataDir, port);
    await waitFor("the shop-network server", async () => (await get(port, "/")).status === 302);

    const times = kinds.map(() => []);
    const statuses = new Map();
    const started = performance.now();
    await Promise.all(
      Array.from({ length: clients }, async (_, client) => {
        for (let i = 0; i < perClient; i++) {
          const k = (client + i) % kinds.length;
          const { status, ms } = await get(port, kinds[k].path, kinds[k].headers, deviceAddress(client));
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
    if (greedyDevices > 0) await greedyRun(port);
  } finally {
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

function stopWorker(worker) {
  return new Promise((done) => {
    worker.once("message", ({ opened }) => done(opened));
    worker.postMessage("stop");
  });
}

async function greedyRun(port) {
  const devices = Array.from(
    { length: greedyDevices },
    (_, i) =>
      new Worker(new URL("./slowDevice.mjs", import.meta.url), {
        workerData: {
          port,
          count: GREEDY_SHARE,
          from: `127.0.0.${200 + i}`,
          lineEveryMs: 0,
          reconnectMs: GREEDY_RECONNECT_MS,
        },
      }),
  );
  try {
    // Their connections take the slots before the phone starts.
    await sleep(1000);
    const statuses = new Map();
    for (let i = 0; i < POLLS; i++) {
      const next = performance.now() + POLL_EVERY_MS;
      const { status } = await send(port, "GET", "/lan/api/me", {
        headers: { Authorization: `Bearer ${phone.token}` },
        from: phone.from,
      });
      statuses.set(status, (statuses.get(status) ?? 0) + 1);
      await sleep(Math.max(0, next - performance.now()));
    }
    const opened = await Promise.all(devices.map(stopWorker));
    const total = opened.reduce((sum, n) => sum + n, 0);
    console.log(
      `${greedyDevices} greedy devices x ${GREEDY_SHARE} connections (${total} opened in all); a paired phone's ${POLLS} polls every ${POLL_EVERY_MS} ms:`,
    );
    for (const [status, count] of [...statuses].sort()) console.log(`  ${String(status).padEnd(44)} ${count}`);
  } finally {
    await Promise.all(devices.map((device) => device.terminate()));
  }
}

await main();

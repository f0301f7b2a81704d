// The shop-network server of the real program under load: 32 tablets at once, each sending a fixed
// number of requests one after another (the waiter page, a script file, and an API request that
// the page's router answers), each on a connection of its own and from a loopback address of its
// own, as each tablet has. Prints p50 and p99 per kind and the count of each status. Runs
// build/dafrel under xvfb-run on 127.0.0.1 (DAFREL_LAN_BIND), with a data folder whose shop has
// the network switched on.
//
//   node bench/lan-server.mjs [requests per client, default 60]
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { quantile } from "./benchFigures.mjs";
import { buildDir, deviceAddress, freePort, prepareDataFolder, send, startProgram, waitFor } from "./lanProgram.mjs";

const clients = 32;
const perClient = Number(process.argv[2] ?? 60);
const get = (port, path, headers, from) => send(port, "GET", path, { headers, from });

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
  } finally {
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();

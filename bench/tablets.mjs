// 32 paired tablets on the real program's shop-network server for a fixed time, at the rates the
// tablets really use: each waiter's phone reloads its tables every 5 s and sends a round now and
// then, each kitchen tablet polls its tickets every 3 s and marks some ready. A poll never starts
// while the same tablet's last one is still out, as on the tablets. Prints p50 and p99 of each
// kind, the count of each status, and the 503 and 504 answers. Runs build/dafrel under xvfb-run on
// 127.0.0.1 with the devices written into a fresh database; each tablet connects from a loopback
// address of its own, as each phone has. With slow connections asked for, one more device (a
// guest's phone on the shared Wi-Fi) holds that many token-less connections from one address, each
// sending its head a line every 9 s and reopened as soon as it is closed. Also prints the CPU time
// of the till's kitchen window (its web process, read from /proc), of the main window and of the
// X server: for a quiet minute first, then during the rush.
//
//   node bench/tablets.mjs [seconds, default 60] [kitchen tablets of the 32, default 8]
//                          [slow connections, default 0] [quiet seconds, default 60]
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { quantile } from "./benchFigures.mjs";
import { Worker } from "node:worker_threads";
import { deviceAddress, freePort, prepareDataFolder, send, sleep, startProgram, waitFor } from "./lanProgram.mjs";

const TABLETS = 32;
const seconds = Number(process.argv[2] ?? 60);
const kitchens = Number(process.argv[3] ?? 8);
const slowConnections = Number(process.argv[4] ?? 0);
const SLOW_DEVICE = "127.0.0.250";
const SLOW_LINE_MS = 9000;
const quietSeconds = Number(process.argv[5] ?? 60);
const waiters = TABLETS - kitchens;
const TABLES_MS = 5000;
const KITCHEN_MS = 3000;
const DISPLAY_PULL_MS = 20000;
const ROUND_EVERY_MS = 20000;
const TABLE_COUNT = 40;
const PRODUCTS = Array.from({ length: 12 }, (_, i) => ({ id: `bp${i + 1}`, name: `صنف ${i + 1}` }));

const hex = (bytes) => randomBytes(bytes).toString("hex");
const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("hex");
const now = new Date().toISOString();

function devices() {
  return Array.from({ length: TABLETS }, (_, i) => ({
    id: `DBENCH${String(i).padStart(2, "0")}`,
    role: i < kitchens ? "kitchen" : "waiter",
    token: hex(32),
    from: deviceAddress(i),
  }));
}

function seedStatements(tablets) {
  return [
    ...PRODUCTS.map((product, i) => ({
      sql: "INSERT INTO products (id, code, name, category, unit, price_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      params: [product.id, product.id, product.name, i % 2 ? "مشاوي" : "مشروبات", "قطعة", 50000 + i * 1000, now],
    })),
    ...tablets.map((tablet) => ({
      sql: "INSERT INTO lan_devices (id, name, role, token_hash, created_at) VALUES (?, ?, ?, ?, ?)",
      params: [tablet.id, tablet.id, tablet.role, sha256(tablet.token), now],
    })),
  ];
}

const samples = new Map();
const statuses = new Map();
function note(kind, { status, ms }) {
  if (!samples.has(kind)) samples.set(kind, []);
  samples.get(kind).push(ms);
  const key = `${kind}: ${status}`;
  statuses.set(key, (statuses.get(key) ?? 0) + 1);
}

const sleepUntil = (ms, until) => sleep(Math.max(0, Math.min(ms, until - Date.now())));

// A poll that does not start while the last one is still out, as on the tablets.
function singleFlight(work) {
  let out = null;
  return () => (out ??= work().finally(() => (out = null)));
}

async function every(everyMs, until, tick, firstAfterMs) {
  const pending = [];
  await sleepUntil(firstAfterMs, until);
  while (Date.now() < until) {
    pending.push(tick());
    await sleepUntil(everyMs, until);
  }
  await Promise.all(pending);
}

function waiterLoops(port, tablet, until) {
  const headers = { Authorization: `Bearer ${tablet.token}` };
  const { from } = tablet;
  const poll = singleFlight(async () =>
    note("waiter tables poll", await send(port, "GET", "/lan/api/tables", { headers, from })),
  );
  const tables = every(TABLES_MS, until, poll, Math.random() * TABLES_MS);
  const rounds = (async () => {
    await sleepUntil(Math.random() * ROUND_EVERY_MS, until);
    while (Date.now() < until) {
      const lines = Array.from({ length: 1 + Math.floor(Math.random() * 3) }, () => ({
        product_id: PRODUCTS[Math.floor(Math.random() * PRODUCTS.length)].id,
        qty: 1 + Math.floor(Math.random() * 2),
        modifier_ids: [],
        note: "",
      }));
      const body = { table_no: 1 + Math.floor(Math.random() * TABLE_COUNT), request_id: hex(12), lines };
      note("round sent", await send(port, "POST", "/lan/api/table/send", { headers, body, from }));
      await sleepUntil(ROUND_EVERY_MS * (0.5 + Math.random()), until);
    }
  })();
  return Promise.all([tables, rounds]);
}

function kitchenLoop(port, tablet, until) {
  const headers = { Authorization: `Bearer ${tablet.token}` };
  const { from } = tablet;
  const pull = singleFlight(async () => {
    const answer = await send(port, "GET", "/lan/api/kitchen", { headers, from });
    note("kitchen tickets poll", answer);
    if (answer.status !== 200) return;
    const waiting = JSON.parse(answer.body).filter((ticket) => ticket.status === "new");
    // Between them the kitchen tablets mark about one ticket per poll round.
    if (waiting.length > 0 && Math.random() < 1 / kitchens) {
      const body = { key: waiting[0].key, status: "ready" };
      note("ticket marked ready", await send(port, "POST", "/lan/api/kitchen/status", { headers, body, from }));
    }
  });
  // The client's 3 s timer, and the display's own pull every 20 s through the same single flight.
  return Promise.all([
    every(KITCHEN_MS, until, pull, Math.random() * KITCHEN_MS),
    every(DISPLAY_PULL_MS, until, pull, DISPLAY_PULL_MS),
  ]);
}

function stopSlowDevice(worker) {
  return new Promise((done) => {
    worker.once("message", ({ opened }) => done(opened));
    worker.postMessage("stop");
  });
}

// /proc/PID/stat: the name, the parent, the CPU time in clock ticks and the start time.
function processStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const close = text.lastIndexOf(")");
    const name = text.slice(text.indexOf("(") + 1, close);
    const fields = text.slice(close + 2).split(" ");
    return { pid, name, parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), start: Number(fields[19]) };
  } catch {
    return null;
  }
}

function descendants(root) {
  const all = readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map((name) => processStat(Number(name)))
    .filter(Boolean);
  const found = [];
  let parents = new Set([root]);
  while (parents.size > 0) {
    const children = all.filter((stat) => parents.has(stat.parent));
    found.push(...children);
    parents = new Set(children.map((stat) => stat.pid));
  }
  return found;
}

// The windows' web processes in the order they started (the main window's first, the kitchen
// window's after it) and the X server.
function watchedProcesses(root) {
  const all = descendants(root);
  const pages = all.filter((stat) => stat.name.startsWith("WebKitWebProces")).sort((a, b) => a.start - b.start);
  const server = all.find((stat) => stat.name === "Xvfb");
  return { main: pages[0]?.pid, kitchen: pages.at(-1)?.pid, "X server": server?.pid };
}

const TICKS_PER_SECOND = 100;
function cpuSeconds(processes) {
  return Object.fromEntries(
    Object.entries(processes).map(([role, pid]) => [role, (processStat(pid)?.ticks ?? NaN) / TICKS_PER_SECOND]),
  );
}

function printCpu(label, processes, before, after, wallSeconds) {
  for (const role of Object.keys(processes)) {
    const used = after[role] - before[role];
    const share = ((100 * used) / wallSeconds).toFixed(1);
    console.log(`${label.padEnd(6)} ${role.padEnd(8)} ${used.toFixed(1).padStart(6)} CPU-s in ${wallSeconds.toFixed(0)} s (${share} % of a core)`);
  }
}

async function main() {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-tablets-bench-"));
  const port = await freePort();
  const tablets = devices();
  let program;
  let slowDevice = null;
  try {
    await prepareDataFolder(
      dataDir,
      port,
      { business_type: "restaurant", kitchen_screen: true, table_count: TABLE_COUNT, name: "مطعم القياس" },
      seedStatements(tablets),
    );
    program = startProgram(dataDir, port, { withKitchen: true });
    const probe = tablets[0];
    await waitFor("the shop-network server", async () =>
      (await send(port, "GET", "/lan/api/me", { headers: { Authorization: `Bearer ${probe.token}` } })).status === 200,
    );

    await waitFor("the kitchen window", () => {
      const found = descendants(program.pid).filter((stat) => stat.name.startsWith("WebKitWebProces"));
      return found.length >= 2;
    });
    // Both pages loaded and drawn before the quiet minute starts.
    await sleep(5000);
    const processes = watchedProcesses(program.pid);
    const quietStart = cpuSeconds(processes);
    const quietStarted = Date.now();
    await sleep(quietSeconds * 1000);
    const quietEnd = cpuSeconds(processes);
    const quietTook = (Date.now() - quietStarted) / 1000;

    if (slowConnections > 0) {
      slowDevice = new Worker(new URL("./slowDevice.mjs", import.meta.url), {
        workerData: { port, count: slowConnections, from: SLOW_DEVICE, lineEveryMs: SLOW_LINE_MS },
      });
      // Its connections take their slots before the tablets start.
      await sleep(1000);
    }
    const started = Date.now();
    const until = started + seconds * 1000;
    await Promise.all(
      tablets.map((tablet) => (tablet.role === "kitchen" ? kitchenLoop : waiterLoops)(port, tablet, until)),
    );
    const took = (Date.now() - started) / 1000;
    const rushEnd = cpuSeconds(processes);
    const slowOpened = slowDevice ? await stopSlowDevice(slowDevice) : 0;

    console.log(`${waiters} waiters' phones and ${kitchens} kitchen tablets for ${took.toFixed(0)} s`);
    if (slowDevice) {
      console.log(`one device held ${slowConnections} slow connections from ${SLOW_DEVICE}: ${slowOpened} opened in all`);
    }
    for (const [kind, times] of samples) {
      const ms = (q) => quantile(times, q).toFixed(1).padStart(8);
      console.log(`${kind.padEnd(24)} p50 ${ms(0.5)} ms  p99 ${ms(0.99)} ms  max ${ms(1)} ms  (n=${times.length})`);
    }
    for (const [key, count] of [...statuses].sort()) console.log(`  ${key.padEnd(36)} ${count}`);
    const busy = [...statuses].filter(([key]) => / (503|504)$/.test(key)).reduce((sum, [, n]) => sum + n, 0);
    console.log(`503/504 answers: ${busy}`);
    printCpu("quiet", processes, quietStart, quietEnd, quietTook);
    printCpu("rush", processes, quietEnd, rushEnd, took);
  } finally {
    await slowDevice?.terminate();
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();

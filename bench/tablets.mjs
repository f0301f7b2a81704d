// 32 paired tablets on the real program's shop-network server for a fixed time, at the rates the
// tablets really use: each waiter's phone reloads its tables every 5 s and sends a round now and
// then, each kitchen tablet polls its tickets every 3 s and marks some ready. A poll never starts
// while the same tablet's last one is still out, as on the tablets, and each poll sends back the
// mark of its last answer, as the tablets do (a server that answers whole lists is served alike).
// Two models of the evening:
//   heavy    the kitchen marks about one ticket per poll round, whatever waits, and no table is
//            ever paid: the work open on the till keeps growing;
//   evening  a linked till at the cash desk pays each table 5 to 10 minutes after it opened, and
//            the kitchen marks each ticket ready once it has cooked for two minutes.
// Prints, for each minute, p50 and p99 of polls, rounds and marks, the reset connections and the
// 503 and 504 answers, the host's threads and descriptors, the write-ahead log's size and how much
// of it is copied into the database, the tickets waiting and the tables open; then the whole run,
// and the log once more after the till has been idle. Runs build/dafrel under xvfb-run on 127.0.0.1
// with the devices written into a fresh database; each tablet connects from a loopback address of
// its own, as each phone has. With slow connections asked for, one more device (a guest's phone on
// the shared Wi-Fi) holds that many token-less connections from one address, each sending its
// head a line every 9 s and reopened as soon as it is closed. Also prints the CPU time of the
// till's kitchen window (its web process, read from /proc), of the main window and of the X
// server: for a quiet minute first, then during the rush.
// With --cashier, a cashier signed in on the main window presses 3-line cash sales on the sales
// screen one after another through the rush (evening-cashier-page.js), and each line also shows
// pay pressed → saved. --cores pins the program (its X server and web processes too) to those
// cores; --tablets changes the 32; --block prints a line per that many minutes. --tap-ms makes the
// cashier wait that long before each tap (a tile or the cash button), a person's pace; 0, the
// default, taps as fast as the screen answers. --profile prints where the main window's page
// spent the rush: its host calls by command (the database's by the start of the statement) with
// their count, summed round trip and answer size, its events, and its event loop's lag.
//
//   node bench/tablets.mjs [seconds, default 60] [kitchen tablets of the 32, default 8]
//                          [slow connections, default 0] [quiet seconds, default 60]
//                          [--model heavy|evening, default heavy] [--cashier] [--cores 0-2]
//                          [--tablets 32] [--block minutes, default 1] [--tap-ms 0] [--profile]
//
// The busy evening of a restaurant on three cores, figures per 5 minutes (12 phones, 4 kitchens):
//   node bench/tablets.mjs 900 4 0 20 --model evening --cashier --cores 0-2 --tablets 16 --block 5
import { createHash, pbkdf2Sync, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { walState } from "./walState.mjs";
import { cpuSeconds, descendants, hostUse, printCpu, watchedProcesses } from "./procUse.mjs";
import { Worker } from "node:worker_threads";
import { newTill, tillAction, tillSeed } from "./benchTill.mjs";
import { deviceAddress, freePort, prepareDataFolder, send, sleep, startProgram, waitFor } from "./lanProgram.mjs";

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    model: { type: "string", default: "heavy" },
    cashier: { type: "boolean", default: false },
    cores: { type: "string" },
    tablets: { type: "string", default: "32" },
    block: { type: "string", default: "1" },
    "tap-ms": { type: "string", default: "0" },
    profile: { type: "boolean", default: false },
  },
});
if ((options.profile || options["tap-ms"] !== "0") && !options.cashier) throw new Error("--tap-ms and --profile need --cashier");
if (!["heavy", "evening"].includes(options.model)) throw new Error(`unknown model ${options.model}`);
const evening = options.model === "evening";
const TABLETS = Number(options.tablets);
const seconds = Number(positionals[0] ?? 60);
const kitchens = Number(positionals[1] ?? 8);
const slowConnections = Number(positionals[2] ?? 0);
const SLOW_DEVICE = "127.0.0.250";
const SLOW_LINE_MS = 9000;
const quietSeconds = Number(positionals[3] ?? 60);
const waiters = TABLETS - kitchens;
const TABLES_MS = 5000;
const KITCHEN_MS = 3000;
const DISPLAY_PULL_MS = 20000;
const ROUND_EVERY_MS = 20000;
const TABLE_COUNT = 40;
// The evening model: how long a ticket cooks, how long guests stay, how often the cash desk looks.
const COOK_MS = 120_000;
const SEATED_MS = [300_000, 600_000];
const TILL_EVERY_MS = 10_000;
const IDLE_AFTER_MS = 15_000;
// A line of figures per block of the rush.
const BLOCK_MS = Number(options.block) * 60_000;
const CASHIER_PIN = "2468";
// The page's PIN hash (PBKDF2-SHA-256, its iterations).
const PIN_ITERATIONS = 120_000;
const PAY = "pay pressed → saved";
const PRODUCTS = Array.from({ length: 12 }, (_, i) => ({ id: `bp${i + 1}`, name: `صنف ${i + 1}` }));

const hex = (bytes) => randomBytes(bytes).toString("hex");
const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("hex");
const now = new Date().toISOString();

function devices() {
  return Array.from({ length: TABLETS }, (_, i) => ({
    id: `DBENCH${String(i).padStart(2, "0")}`,
    role: i < kitchens ? "kitchen" : "waiter",
    index: i,
    token: hex(32),
    from: deviceAddress(i),
  }));
}

function seedStatements(tablets, till) {
  return [
    ...PRODUCTS.map((product, i) => ({
      sql: "INSERT INTO products (id, code, name, category, unit, price_minor, qty_milli, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      // Stock for the whole evening, so the cashier's tiles never run out.
      params: [product.id, product.id, product.name, i % 2 ? "مشاوي" : "مشروبات", "قطعة", 50000 + i * 1000, 1e9, now],
    })),
    ...(options.cashier ? cashierSeed() : []),
    ...tablets.map((tablet) => ({
      sql: "INSERT INTO lan_devices (id, name, role, token_hash, created_at) VALUES (?, ?, ?, ?, ?)",
      params: [tablet.id, tablet.id, tablet.role, sha256(tablet.token), now],
    })),
    ...tillSeed(till, now),
  ];
}

/** The shop's owner and the cashier who sells on the main window, both with the cashier's PIN. */
function cashierSeed() {
  return [
    ["U-OWNER", "صاحب المطعم", "owner"],
    ["U-CASHIER", "كاشير المساء", "cashier"],
  ].map(([id, name, role]) => {
    const salt = hex(16);
    const hash = pbkdf2Sync(CASHIER_PIN, Buffer.from(salt, "hex"), PIN_ITERATIONS, 32, "sha256").toString("hex");
    return {
      sql: "INSERT INTO users (id, name, role, pin_salt, pin_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      params: [id, name, role, salt, hash, now],
    };
  });
}

let started = 0;
// A request asked in the last moment of the rush counts in its last block.
const minuteOf = (at) =>
  Math.min(Math.ceil((seconds * 1000) / BLOCK_MS) - 1, Math.max(0, Math.floor((at - started) / BLOCK_MS)));
const samples = new Map();
const statuses = new Map();
const perMinute = [];
function minuteFigures(minute) {
  while (perMinute.length <= minute) perMinute.push({ samples: new Map(), resets: 0, busy: 0 });
  return perMinute[minute];
}

/** One answer of a kind, counted in the block it was asked (now, unless `askedAt` says). */
function note(kind, { status, ms }, askedAt = Date.now() - ms) {
  if (!samples.has(kind)) samples.set(kind, []);
  samples.get(kind).push(ms);
  const key = `${kind}: ${status}`;
  statuses.set(key, (statuses.get(key) ?? 0) + 1);
  const minute = minuteFigures(minuteOf(askedAt));
  if (!minute.samples.has(kind)) minute.samples.set(kind, []);
  minute.samples.get(kind).push(ms);
  if (status === "ECONNRESET" || status === "EPIPE") minute.resets += 1;
  if (status === 503 || status === 504) minute.busy += 1;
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

// What the bench's devices last saw, for the figures of each minute.
const seen = { waiting: new Map(), openTables: 0 };

/**
 * A list kept as the tablets keep it: a whole list replaces it; an answer of changes is merged.
 * A server that answers a bare array (no marks) is taken as a whole list each time.
 */
function listPath(path, mark) {
  return `${path}?since=${encodeURIComponent(mark ?? "")}`;
}

function kitchenBoard() {
  let mark = null;
  let tickets = new Map();
  return {
    path: () => listPath("/lan/api/kitchen", mark),
    take(answer) {
      if (Array.isArray(answer)) {
        tickets = new Map(answer.map((ticket) => [ticket.key, ticket]));
        return;
      }
      mark = answer.mark;
      if (answer.full) tickets = new Map();
      for (const ticket of answer.tickets) tickets.set(ticket.key, ticket);
      for (const [key, ticket] of tickets) {
        const kept =
          ticket.created_at >= answer.day_start &&
          (ticket.status === "new" || (ticket.status === "ready" && ticket.updated_at >= answer.ready_after));
        if (!kept) tickets.delete(key);
      }
    },
    waiting: () => [...tickets.values()].filter((ticket) => ticket.status === "new"),
  };
}

function tableBoard() {
  let mark = null;
  let open = new Map();
  return {
    path: () => listPath("/lan/api/tables", mark),
    take(answer) {
      if (Array.isArray(answer)) {
        open = new Map(answer.filter((slot) => slot.order).map((slot) => [slot.no, slot.order]));
        return;
      }
      mark = answer.mark;
      if (answer.full) open = new Map();
      for (const order of answer.orders) {
        if (order.status === "open") open.set(order.table_no, order);
        else if (open.get(order.table_no)?.id === order.id) open.delete(order.table_no);
      }
    },
    openCount: () => open.size,
  };
}

function waiterLoops(port, tablet, until) {
  const headers = { Authorization: `Bearer ${tablet.token}` };
  const { from } = tablet;
  const board = tableBoard();
  const poll = singleFlight(async () => {
    const answer = await send(port, "GET", board.path(), { headers, from });
    note("waiter tables poll", answer);
    if (answer.status !== 200) return;
    board.take(JSON.parse(answer.body));
    seen.openTables = board.openCount();
  });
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

/** The tickets this tablet marks: heavy, about one per poll round between them; evening, its share of those cooked. */
function ticketsToMark(tablet, waiting) {
  if (!evening) return waiting.length > 0 && Math.random() < 1 / kitchens ? [waiting[0]] : [];
  const cooked = Date.now() - COOK_MS;
  return waiting.filter(
    (ticket, i) => Date.parse(ticket.created_at) <= cooked && (i + tablet.index) % kitchens === 0,
  );
}

function kitchenLoop(port, tablet, until) {
  const headers = { Authorization: `Bearer ${tablet.token}` };
  const { from } = tablet;
  const board = kitchenBoard();
  const pull = singleFlight(async () => {
    const answer = await send(port, "GET", board.path(), { headers, from });
    note("kitchen tickets poll", answer);
    if (answer.status !== 200) return;
    board.take(JSON.parse(answer.body));
    const waiting = board.waiting();
    seen.waiting.set(tablet.id, waiting.length);
    for (const ticket of ticketsToMark(tablet, waiting)) {
      // The rush is over: what is still to mark is not part of its last minute.
      if (Date.now() >= until) break;
      const body = { key: ticket.key, status: "ready" };
      note("ticket marked ready", await send(port, "POST", "/lan/api/kitchen/status", { headers, body, from }));
    }
  });
  // The client's 3 s timer, and the display's own pull every 20 s through the same single flight.
  return Promise.all([
    every(KITCHEN_MS, until, pull, Math.random() * KITCHEN_MS),
    every(DISPLAY_PULL_MS, until, pull, DISPLAY_PULL_MS),
  ]);
}

/** Stable per order: how long its guests stay. */
function seatedMs(orderId) {
  const share = createHash("sha256").update(orderId).digest().readUInt16BE(0) / 0xffff;
  return SEATED_MS[0] + share * (SEATED_MS[1] - SEATED_MS[0]);
}

/** The evening's cash desk: a linked till that pays each table once its guests have stayed their time. */
async function tillLoop(port, till, until) {
  let sales = 0;
  const tick = async () => {
    const listed = await tillAction(port, till, "getTableOrders", {});
    note("till table orders", listed);
    if (!Array.isArray(listed.data)) return;
    for (const order of listed.data) {
      if (Date.now() - Date.parse(order.created_at) < seatedMs(order.id)) continue;
      const total = order.items.reduce((sum, item) => sum + item.price * item.qty, 0);
      const payload = {
        invoice: { id: `INV-BENCH-${++sales}-${hex(3)}`, payment: "cash", merchant_id: "", total, profit: 0, status: "paid" },
        items: order.items,
        stock_updates: [],
        client: null,
        loyalty_client_upd: null,
        debt_txn: null,
        table_order: { id: order.id, version: order.version },
      };
      const paid = await tillAction(port, till, "completeSaleFast", payload);
      note("table paid", { ...paid, status: paid.error ? paid.error.code : paid.status });
    }
  };
  await every(TILL_EVERY_MS, until, singleFlight(tick), TILL_EVERY_MS);
}

const CASHIER_PAGE = join(dirname(fileURLToPath(import.meta.url)), "evening-cashier-page.js");
/** What the cashier page wrote into the data folder: null until it is there. */
function cashierFile(dataDir, name) {
  try {
    return JSON.parse(readFileSync(join(dataDir, name), "utf8"));
  } catch {
    return null;
  }
}

let pressFiles = 0;
let cashierStopped = "";
// Kept, since the minute lines read the files too and may be the ones to take the last.
let cashierDone = false;
/** Notes the presses of the cashier's files not yet read; answers whether the last has been read. */
function takePresses(dataDir) {
  while (!cashierDone) {
    const file = cashierFile(dataDir, `cashier-presses-${pressFiles}.json`);
    if (!file) return false;
    pressFiles += 1;
    for (const { at, ms } of file.presses) note(PAY, { status: 200, ms }, at);
    if (file.failed) cashierStopped = file.failed;
    if (file.done) cashierDone = true;
  }
  return true;
}

function stopSlowDevice(worker) {
  return new Promise((done) => {
    worker.once("message", ({ opened }) => done(opened));
    worker.postMessage("stop");
  });
}

const walText = ({ mib, frames, copied }) => `WAL ${mib.toFixed(1).padStart(5)} MiB, ${copied}/${frames} frames copied`;

const KINDS = [
  ["waiter tables poll", "tables"],
  ["kitchen tickets poll", "kitchen"],
  ["round sent", "round"],
  ["ticket marked ready", "mark"],
  ["table paid", "paid"],
  [PAY, "pay"],
];
const shownKinds = () =>
  KINDS.filter(([kind]) => (evening || kind !== "table paid") && (options.cashier || kind !== PAY));

function minuteLine(minute, figures, host) {
  const cell = (kind) => {
    const times = figures.samples.get(kind);
    if (!times) return "        -/-       ";
    return `${quantile(times, 0.5).toFixed(0).padStart(6)}/${quantile(times, 0.99).toFixed(0).padEnd(6)} (${String(times.length).padStart(3)})`;
  };
  const kinds = shownKinds();
  const waiting = Math.max(0, ...seen.waiting.values());
  return (
    `${String((minute + 1) * Number(options.block)).padStart(3)}  ${kinds.map(([kind]) => cell(kind)).join(" ")}` +
    `  reset ${String(figures.resets).padStart(3)}  503/504 ${String(figures.busy).padStart(3)}` +
    `  threads ${String(host.threads).padStart(3)}  fds ${String(host.descriptors).padStart(3)}  ${walText(host.wal)}` +
    `  waiting ${waiting}  open tables ${seen.openTables}`
  );
}

function minuteHeader() {
  const kinds = shownKinds();
  return `min  ${kinds.map(([, label]) => `${label} p50/p99 ms (n)`.padEnd(18)).join(" ")}`;
}

/** Prints each minute's line once the answers asked in it are all in (an answer waits 15 s at most). */
function watchMinutes(hostPid, dataDir) {
  let printed = 0;
  const printDue = (final) => {
    const last = final ? perMinute.length : minuteOf(Date.now() - 16_000);
    if (options.cashier) takePresses(dataDir);
    for (; printed < last; printed++) {
      const host = { ...hostUse(hostPid), wal: walState(join(dataDir, "dafrel.db")) };
      console.log(minuteLine(printed, minuteFigures(printed), host));
    }
  };
  const timer = setInterval(() => printDue(false), 1000);
  return () => {
    clearInterval(timer);
    printDue(true);
  };
}

const PROFILE_LINES = 40;
/** The main window page's profile of the rush, as the cashier page wrote it. */
function printProfile(profile) {
  if (!profile) return console.log("profile: the cashier page wrote none");
  if (!profile.wrapped) console.log("profile: the host bridge could not be wrapped, no host calls counted");
  const calls = profile.calls.sort((a, b) => b.ms - a.ms);
  const total = calls.reduce((sum, call) => sum + call.n, 0);
  console.log(`the main window's page in ${profile.seconds.toFixed(0)} s of rush: ${total} host calls`);
  console.log(`${"calls".padStart(7)} ${"summed ms".padStart(10)} ${"ms/call".padStart(8)} ${"chars".padStart(10)}  call`);
  for (const call of calls.slice(0, PROFILE_LINES)) {
    const each = (call.ms / call.n).toFixed(1);
    console.log(`${String(call.n).padStart(7)} ${call.ms.toFixed(0).padStart(10)} ${each.padStart(8)} ${String(call.chars).padStart(10)}  ${call.key}`);
  }
  const events = Object.entries(profile.events).map(([name, n]) => `${name} ${n}`);
  console.log(`page events: ${events.join(", ") || "none"}`);
  const lags = profile.lags;
  if (lags.length === 0) return console.log("event loop lag: no samples");
  const lag = (q) => quantile(lags, q).toFixed(0);
  const late = lags.reduce((sum, ms) => sum + ms, 0) / 1000;
  console.log(`event loop lag (50 ms timer): p50 ${lag(0.5)} ms  p90 ${lag(0.9)} ms  p99 ${lag(0.99)} ms  max ${lag(1)} ms  summed ${late.toFixed(1)} s (n=${lags.length})`);
}

async function main() {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-tablets-bench-"));
  const port = await freePort();
  const tablets = devices();
  const till = newTill();
  let program;
  let slowDevice = null;
  try {
    await prepareDataFolder(
      dataDir,
      port,
      { business_type: "restaurant", kitchen_screen: true, table_count: TABLE_COUNT, name: "مطعم القياس" },
      seedStatements(tablets, till),
    );
    program = startProgram(dataDir, port, {
      withKitchen: true,
      cores: options.cores,
      ...(options.cashier ? { initScripts: [CASHIER_PAGE] } : {}),
    });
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
    const hostPid = descendants(program.pid).find((stat) => stat.name === "shell_probe_app")?.pid;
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
    if (options.cashier) {
      const stopped = () => cashierFile(dataDir, "cashier-presses-0.json")?.failed;
      await waitFor("the cashier signed in", () => cashierFile(dataDir, "cashier-ready") || stopped(), 150_000);
      if (stopped()) throw new Error(`the cashier could not sign in: ${stopped()}`);
    }
    const pinned = options.cores ? `, the program on cores ${options.cores}` : "";
    const selling = options.cashier ? ", a cashier pressing sales on the main window" : "";
    console.log(`${options.model} model: ${waiters} waiters' phones and ${kitchens} kitchen tablets${selling} for ${seconds} s${pinned}`);
    const atStart = { ...hostUse(hostPid), wal: walState(join(dataDir, "dafrel.db")) };
    console.log(`before the rush: threads ${atStart.threads}  fds ${atStart.descriptors}  ${walText(atStart.wal)}`);
    console.log(minuteHeader());
    started = Date.now();
    const until = started + seconds * 1000;
    // The cashier starts pressing once the rush's plan is there to read.
    if (options.cashier) {
      const plan = { until, tapMs: Number(options["tap-ms"]), profile: options.profile };
      writeFileSync(join(dataDir, "cashier-plan"), JSON.stringify(plan));
    }
    const stopWatching = watchMinutes(hostPid, dataDir);
    await Promise.all([
      ...tablets.map((tablet) => (tablet.role === "kitchen" ? kitchenLoop : waiterLoops)(port, tablet, until)),
      ...(evening ? [tillLoop(port, till, until)] : []),
    ]);
    // Longer than the page's own waits for one press (70 s at most), so a stuck press says why.
    if (options.cashier) await waitFor("the cashier's last sale", () => takePresses(dataDir), 90_000);
    stopWatching();
    if (cashierStopped) console.log(`the cashier stopped: ${cashierStopped}`);
    const took = (Date.now() - started) / 1000;
    const rushEnd = cpuSeconds(processes);
    const slowOpened = slowDevice ? await stopSlowDevice(slowDevice) : 0;
    await slowDevice?.terminate();
    slowDevice = null;
    await sleep(IDLE_AFTER_MS);
    const idle = { ...hostUse(hostPid), wal: walState(join(dataDir, "dafrel.db")) };
    console.log(`${IDLE_AFTER_MS / 1000} s idle after: threads ${idle.threads}  fds ${idle.descriptors}  ${walText(idle.wal)}`);

    console.log(`the whole ${took.toFixed(0)} s:`);
    if (slowOpened > 0) {
      console.log(`one device held ${slowConnections} slow connections from ${SLOW_DEVICE}: ${slowOpened} opened in all`);
    }
    for (const [kind, times] of samples) {
      const ms = (q) => quantile(times, q).toFixed(1).padStart(8);
      console.log(`${kind.padEnd(24)} p50 ${ms(0.5)} ms  p99 ${ms(0.99)} ms  max ${ms(1)} ms  (n=${times.length})`);
    }
    for (const [key, count] of [...statuses].sort()) console.log(`  ${key.padEnd(36)} ${count}`);
    const busy = [...statuses].filter(([key]) => / (503|504)$/.test(key)).reduce((sum, [, n]) => sum + n, 0);
    console.log(`503/504 answers: ${busy}`);
    const first = perMinute[0];
    const last = perMinute.at(-1);
    for (const [kind, label] of KINDS) {
      const a = first?.samples.get(kind);
      const b = last?.samples.get(kind);
      if (!a || !b) continue;
      const ratio = quantile(b, 0.99) / quantile(a, 0.99);
      console.log(`${label.padEnd(8)} p99 last minute / first minute: ${ratio.toFixed(2)}`);
    }
    printCpu("quiet", processes, quietStart, quietEnd, quietTook);
    printCpu("rush", processes, quietEnd, rushEnd, took);
    if (options.profile) printProfile(cashierFile(dataDir, "cashier-profile.json"));
  } finally {
    await slowDevice?.terminate();
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();

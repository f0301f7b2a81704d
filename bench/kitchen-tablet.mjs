// A busy kitchen on a cheap tablet: the real program (its own kitchen window open, as after a
// restaurant's sign-in) serves a restaurant of 300 dishes and 40 tables; a kitchen tablet in
// headless Chromium, its CPU slowed by the browser's throttling (×6 by default, the speed of the
// cheap Android tablets small restaurants use), opens the board on 150 waiting tickets, then
// waiters' rounds arrive 2 a second while the cook taps «جاهز» on the first card once a second and
// a second kitchen tablet marks another ticket ready once a second, so the board stays near 150.
// Prints the board's opening (first cards drawn, all cards in, its longest frame), the frames over
// 250 ms during the rush (per minute and in all), round → card on the tablet, tap → card gone
// (and drawn gone), the rounds that never reached the tablet, and the CPU time of the till's own
// kitchen window (its web process, from /proc), quiet and during the rush.
//
//   node bench/kitchen-tablet.mjs [--seconds 180] [--tickets 150] [--rate 2] [--throttle 6]
//                                 [--cores list] [--quiet 20] [--profile] [--trace file]
//
// DAFREL_BUILD_DIR picks the build (it needs build/tests/shell_probe_app and build/dafrel-stdio).
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { quantile } from "./benchFigures.mjs";
import { deviceAddress, freePort, prepareDataFolder, send, sleep, startProgram, waitFor } from "./lanProgram.mjs";
import { startFrameProfile } from "./frameProfile.mjs";
import { startTrace } from "./pageTrace.mjs";
import { cpuSeconds, printCpu, watchedProcesses, webProcesses } from "./procUse.mjs";

const { values: options } = parseArgs({
  options: {
    seconds: { type: "string", default: "180" },
    tickets: { type: "string", default: "150" },
    rate: { type: "string", default: "2" },
    throttle: { type: "string", default: "6" },
    quiet: { type: "string", default: "20" },
    cores: { type: "string" },
    profile: { type: "boolean", default: false },
    trace: { type: "string" },
  },
});
const SECONDS = Number(options.seconds);
const TICKETS = Number(options.tickets);
const ROUND_MS = 1000 / Number(options.rate);
const THROTTLE = Number(options.throttle);
const TAP_MS = 1000;
const OTHER_MARK_MS = 1000;
const QUIET_SECONDS = Number(options.quiet);
const DISHES = 300;
const TABLES = 40;
const TABLET = { width: 1280, height: 800 };
const TILL_HOST = "till.local";
const LONG_FRAME_MS = 250;
// Another cook marks only what has been on the boards a while, as a kitchen does.
const OTHER_MARKS_AFTER_MS = 20_000;

const here = dirname(fileURLToPath(import.meta.url));
const webRequire = createRequire(join(resolve(here, "..", "web"), "package.json"));
const playwright = await import(pathToFileURL(webRequire.resolve("playwright-core")).href);
const { chromium } = playwright.default ?? playwright;

const hex = (bytes) => randomBytes(bytes).toString("hex");
const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("hex");
const now = new Date().toISOString();
const devices = ["waiter", "kitchen", "kitchen"].map((role, i) => ({
  id: `DKBENCH${i}`,
  role,
  token: hex(32),
  from: deviceAddress(i),
}));
const [waiter, tablet, otherCook] = devices;

function seed() {
  return [
    ...Array.from({ length: DISHES }, (_, i) => ({
      sql: "INSERT INTO products (id, code, name, category, unit, price_minor, qty_milli, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      params: [`kd${i}`, `kd${i}`, `طبق رقم ${i + 1} مع الأرز`, `قسم ${(i % 12) + 1}`, "قطعة", 40000 + i * 100, 1e9, now],
    })),
    ...devices.map((device) => ({
      sql: "INSERT INTO lan_devices (id, name, role, token_hash, created_at) VALUES (?, ?, ?, ?, ?)",
      params: [device.id, device.id, device.role, sha256(device.token), now],
    })),
  ];
}

const auth = (device) => ({ Authorization: `Bearer ${device.token}` });
const sentAt = new Map();
let rounds = 0;
const roundFailures = [];

/** A waiter's round of one to three dishes; its first line carries the note "r<n>". */
async function sendRound(port) {
  const note = `r${++rounds}`;
  const lines = Array.from({ length: 1 + (rounds % 3) }, (_, i) => ({
    product_id: `kd${Math.floor(Math.random() * DISHES)}`,
    qty: 1 + (i % 2),
    modifier_ids: [],
    note: i === 0 ? note : "",
  }));
  const body = { table_no: 1 + (rounds % TABLES), request_id: hex(12), lines };
  sentAt.set(note, Date.now());
  const answer = await send(port, "POST", "/lan/api/table/send", { headers: auth(waiter), body, from: waiter.from });
  if (answer.status !== 200) roundFailures.push(`${note}: ${answer.status} ${answer.body.slice(0, 120)}`);
}

/** The second kitchen tablet: one waiting ticket that has been out a while, marked ready. */
async function otherCookMarks(port) {
  const answer = await send(port, "GET", "/lan/api/kitchen?since=", { headers: auth(otherCook), from: otherCook.from });
  if (answer.status !== 200) return;
  const { tickets } = JSON.parse(answer.body);
  const waiting = tickets.filter((t) => t.status === "new" && Date.now() - Date.parse(t.created_at) > OTHER_MARKS_AFTER_MS);
  // Not the first cards: those are the tablet's cook's.
  const pick = waiting[Math.floor(waiting.length / 2)];
  if (!pick) return;
  const body = { key: pick.key, status: "ready" };
  await send(port, "POST", "/lan/api/kitchen/status", { headers: auth(otherCook), body, from: otherCook.from });
}

async function every(ms, until, tick) {
  const pending = [];
  for (let next = Date.now(); next < until; next += ms) {
    await sleep(Math.max(0, next - Date.now()));
    pending.push(tick());
  }
  await Promise.all(pending);
}

/** The cook's tap on the first card's «جاهز», as a finger would: at its place on the screen. */
async function tapFirstCard(page) {
  const box = await page.evaluate(() => {
    const button = document.querySelector(".kds-card .kds-done");
    if (!button) return null;
    const rect = button.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  });
  if (box) await page.mouse.click(box.x, box.y);
}

const ms = (n) => (Number.isFinite(n) ? `${n.toFixed(0)} ms` : "-");
const spread = (values) =>
  values.length === 0
    ? "none"
    : `p50 ${ms(quantile(values, 0.5))}  p90 ${ms(quantile(values, 0.9))}  max ${ms(quantile(values, 1))}  (n=${values.length})`;

async function main() {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-kitchen-tablet-"));
  const port = await freePort();
  let program;
  let browser;
  try {
    await prepareDataFolder(
      dataDir,
      port,
      { business_type: "restaurant", kitchen_screen: true, table_count: TABLES, name: "مطعم القياس" },
      seed(),
    );
    program = startProgram(dataDir, port, { withKitchen: true, cores: options.cores });
    await waitFor("the shop-network server", async () => (await send(port, "GET", "/lan/api/me", { headers: auth(tablet) })).status === 200);
    await waitFor("the kitchen window", () => webProcesses(program.pid).length >= 2);

    for (let i = 0; i < TICKETS; i++) await sendRound(port);
    console.log(`${TICKETS} waiting tickets on a restaurant of ${DISHES} dishes and ${TABLES} tables`);

    browser = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      args: ["--no-sandbox", "--disable-gpu", `--host-resolver-rules=MAP ${TILL_HOST} 127.0.0.1`],
    });
    const context = await browser.newContext({ viewport: TABLET });
    await context.addInitScript((token) => localStorage.setItem("dafrel.lan.token", token), tablet.token);
    await context.addInitScript({ path: join(here, "kitchenTabletPage.js") });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });

    // Opening: from the navigation's start to the first frame with cards, and to all of them in.
    await page.goto(`http://${TILL_HOST}:${port}/?screen=kitchen`, { waitUntil: "commit" });
    const origin = await page.evaluate(() => performance.timeOrigin);
    await page.waitForFunction(() => window.__kitchenBench.firstCards > 0, null, { timeout: 120_000, polling: 200 });
    const firstCards = await page.evaluate(() => window.__kitchenBench.firstCards);
    // The first list's answer, read by the page: from there on the time is the board's drawing.
    const listIn = await page.evaluate(() => {
      const poll = performance.getEntriesByType("resource").find((entry) => entry.name.includes("/lan/api/kitchen"));
      return poll ? performance.timeOrigin + poll.responseEnd : NaN;
    });
    await page.waitForFunction((n) => document.querySelectorAll(".kds-card").length >= n, TICKETS, { timeout: 120_000, polling: 200 });
    const allIn = Date.now();
    await sleep(2000);
    const opening = await page.evaluate(() => window.__kitchenBench.slow);
    // Frames that ended before the list came belong to loading the page's scripts.
    const longest = (frames) => Math.max(0, ...frames.map(([, gap]) => gap));
    const loading = longest(opening.filter(([at, gap]) => at + gap <= listIn));
    const openingLongest = longest(opening.filter(([at, gap]) => at + gap > listIn && at < allIn + 1000));
    console.log(`tablet 1280×800, CPU throttled ×${THROTTLE}`);
    console.log(`opening the board: the tickets' list in ${ms(listIn - origin)}, first cards drawn ${ms(firstCards - origin)} (${ms(firstCards - listIn)} after the list), all ${TICKETS} in ${ms(allIn - origin)} (read every 200 ms); longest frame after the list ${ms(openingLongest)}, before it (the page's scripts) ${ms(loading)}`);

    // The tablet page's own work: the browser's counts of layouts and style passes, and the time
    // its main thread spent (stretched by the throttling as the slow tablet's would be).
    await cdp.send("Performance.enable");
    const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    const pageQuiet = await metrics();
    // The till's own kitchen window, quiet.
    const processes = { "kitchen window": watchedProcesses(program.pid).kitchen };
    const quietStart = cpuSeconds(processes);
    const quietStarted = Date.now();
    await sleep(QUIET_SECONDS * 1000);
    const quietEnd = cpuSeconds(processes);
    const quietTook = (Date.now() - quietStarted) / 1000;

    console.log(`rush: a round every ${ROUND_MS.toFixed(0)} ms, a tap on the first card every ${TAP_MS} ms and another tablet's mark every ${OTHER_MARK_MS} ms, for ${SECONDS} s`);
    const stopProfile = options.profile ? await startFrameProfile(cdp, page) : null;
    const stopTrace = options.trace ? await startTrace(cdp) : null;
    const pageBefore = await metrics();
    const rushStarted = Date.now();
    const firstRound = rounds + 1;
    const until = rushStarted + SECONDS * 1000;
    await Promise.all([
      every(ROUND_MS, until, () => sendRound(port)),
      every(TAP_MS, until, () => tapFirstCard(page).catch((error) => errors.push(`tap: ${error}`))),
      every(OTHER_MARK_MS, until, () => otherCookMarks(port)),
    ]);
    const rushEnd = cpuSeconds(processes);
    const pageAfter = await metrics();
    const readProfile = stopProfile ? await stopProfile() : null;
    if (stopTrace) await stopTrace(options.trace);
    const took = (Date.now() - rushStarted) / 1000;
    // The last rounds reach the tablet at its next poll.
    const sentNotes = [...sentAt.keys()];
    await waitFor("the last rounds on the tablet", async () => {
      const seen = await page.evaluate(() => window.__kitchenBench.seen);
      return sentNotes.every((note) => note in seen);
    }, 20_000).catch(() => undefined);
    const bench = await page.evaluate(() => window.__kitchenBench);

    const rush = bench.slow.filter(([at]) => at >= rushStarted && at < until);
    const long = rush.filter(([, gap]) => gap > LONG_FRAME_MS);
    const perMinute = [];
    for (const [at] of long) {
      const minute = Math.floor((at - rushStarted) / 60_000);
      perMinute[minute] = (perMinute[minute] ?? 0) + 1;
    }
    const minutes = Math.ceil(SECONDS / 60);
    const perMinuteText = Array.from({ length: minutes }, (_, i) => perMinute[i] ?? 0).join(" / ");
    console.log(`frames over ${LONG_FRAME_MS} ms: ${long.length} (per minute ${perMinuteText}); longest ${ms(Math.max(0, ...rush.map(([, gap]) => gap)))}; frames over 100 ms: ${rush.filter(([, gap]) => gap > 100).length}`);
    if (long.length > 0) {
      const share = (i) => long.reduce((sum, frame) => sum + frame[i], 0) / long.length;
      console.log(`  those frames on average: ${ms(share(1))}, of it scripts ${ms(share(2))} and drawing ${ms(share(3))}`);
    }
    const whys = bench.why.filter(({ at }) => at >= rushStarted && at < until);
    const profiled = readProfile?.(
      whys.map(({ at, took }) => [at - origin, took]),
      rush.filter(([, gap]) => gap > 100).map(([at, gap]) => [at - origin, gap]),
    ) ?? { frames: [] };
    whys.forEach((why, i) => {
      console.log(`  ${ms(why.took)} at ${((why.at - rushStarted) / 1000).toFixed(1)} s: style from ${why.render < 0 ? "-" : ms(why.style)}, drawing from ${why.render < 0 ? "-" : ms(why.render)}`);
      for (const script of why.scripts) {
        console.log(`    ${script.invoker} (${script.fn || "?"} ${script.at}) at ${script.start} took ${script.took} ms, forced layout ${script.layout} ms`);
      }
      const profile = profiled.frames[i];
      if (profile) {
        console.log(`    profile, ${profile.samples} samples; self: ${profile.self.join(", ")}`);
        console.log(`    on the stack: ${profile.inclusive.join(", ")}`);
      }
    });
    if (profiled.all) {
      console.log(`  all frames over 100 ms, ${profiled.all.samples} samples; self: ${profiled.all.self.join(", ")}`);
      console.log(`    on the stack: ${profiled.all.inclusive.join(", ")}`);
    }
    const rushNotes = sentNotes.slice(firstRound - 1);
    const toCard = rushNotes.filter((note) => note in bench.seen).map((note) => bench.seen[note] - sentAt.get(note));
    const missing = sentNotes.filter((note) => !(note in bench.seen));
    console.log(`round → card on the tablet: ${spread(toCard)}`);
    console.log(`rounds missing on the tablet: ${missing.length} of ${sentNotes.length}${missing.length ? ` (${missing.slice(0, 10).join(", ")})` : ""}`);
    if (roundFailures.length) console.log(`rounds refused: ${roundFailures.length}: ${roundFailures.slice(0, 3).join("; ")}`);
    const taps = bench.taps.filter((tap) => tap.at >= rushStarted);
    const gone = taps.filter((tap) => tap.gone);
    console.log(`tap «جاهز» → card gone: ${spread(gone.map((tap) => tap.gone - tap.at))}`);
    console.log(`tap «جاهز» → drawn gone: ${spread(gone.filter((tap) => tap.drawn).map((tap) => tap.drawn - tap.at))}; taps without their card gone: ${taps.length - gone.length}`);
    const pageLine = (label, from, to, seconds) => {
      const per = (name) => (to[name] - from[name]) / seconds;
      console.log(
      `the tablet page ${label}: main thread busy ${(per("TaskDuration") * 100).toFixed(0)} % of the time; `+
        `per second ${per("LayoutCount").toFixed(1)} layouts, ${per("RecalcStyleCount").toFixed(1)} style passes, ` +
        `its time in layout ${(per("LayoutDuration") * 1000).toFixed(0)} ms, style ${(per("RecalcStyleDuration") * 1000).toFixed(0)} ms, script ${(per("ScriptDuration") * 1000).toFixed(0)} ms`,
      );
    };
    pageLine("quiet", pageQuiet, pageBefore, quietTook);
    pageLine("in the rush", pageBefore, pageAfter, took);
    const waitingNow = await page.evaluate(() => document.querySelectorAll(".kds-card").length);
    console.log(`cards on the board at the end: ${waitingNow}; page errors: ${errors.length}${errors.length ? ` (${errors[0]})` : ""}`);
    printCpu("quiet", processes, quietStart, quietEnd, quietTook);
    printCpu("rush", processes, quietEnd, rushEnd, took);
  } finally {
    await browser?.close();
    await program?.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

await main();

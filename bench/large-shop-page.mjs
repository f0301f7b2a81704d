// Runs in the real program's main window before its own scripts (bundled by the build; see
// large_shop_program.cc). Signs in through the PIN pad a few times: at once after a page reload
// (a program start with the cashier already waiting), after the program has settled on the PIN
// pad, and after signing out; then times the backend through its bridge global as the screens
// call it. With `onlyPresses`, signs in once and only presses sales on the sales screen, while the
// books' first fold runs at idle and after it finished. With the mode "day", signs in once and
// presses `presses` sales one after another as a long busy day, printing a "day" line of the last
// block's times at each mark (see long-day.mjs). With the mode "paced", presses sales 1 s apart and
// back to back (see slow-disk.mjs). Prints "[bench]" lines and closes the window.
import { figureLine, quantile, sampleTimes } from "./benchFigures.mjs";
import { listCases, saleItems, seven } from "./largeShopCases.mjs";
import { PRODUCT_LIST } from "../web/backend/products/productList.ts";

const settings = globalThis.__DAFREL_BENCH__ ?? { runs: 20, pin: "1234", presses: 30, onlyPresses: false, mode: "", every: 500, pages: false };
const RUNS = settings.runs;
const PIN_ROUNDS = 5;
// How long a program start stays on the PIN pad before the settled sign-in, about the time a
// cashier takes to sit down and type a PIN; the backend reads the lists a sign-in loads meanwhile.
const SETTLE_MS = 3_000;
const ROUND_KEY = "dafrel-bench-round";
const PIN_TIMES_KEY = "dafrel-bench-pin-times";
const print = (text) => console.log(`[bench] ${text}`);

// Every host call of the page, counted on the bridge's own handler object, which the page client
// looks up on every call (window.webkit itself cannot be redefined).
const hostBridge = window.webkit?.messageHandlers?.dafrelHost;
let hostCalls = 0;
/** Characters of the host's answers so far. */
let answeredChars = 0;
// Reads of the sales' audit rows with their invoices: the books' fold, as no sale reads them.
const FOLD_READ = /FROM audit_log a\b/;
let foldReads = 0;
/** The last host calls, each as its command and the start of its SQL. */
const recentCalls = [];
/** When each of the last host calls was posted and answered, to tell the host's time from the page's. */
const callSpans = [];
let post = () => Promise.reject(new Error("no host bridge"));
if (hostBridge) {
  post = hostBridge.postMessage.bind(hostBridge);
  hostBridge.postMessage = (message) => {
    hostCalls += 1;
    if (FOLD_READ.test(String(message.args?.sql ?? ""))) foldReads += 1;
    const sql = message.args?.sql ? ` ${String(message.args.sql).replace(/\s+/g, " ").slice(0, 40)}` : "";
    recentCalls.push(`${message.cmd}${sql}`);
    if (recentCalls.length > 40) recentCalls.shift();
    const span = { posted: performance.now(), answered: Number.POSITIVE_INFINITY };
    callSpans.push(span);
    if (callSpans.length > 200) callSpans.shift();
    const answer = post(message);
    const answered = () => (span.answered = performance.now());
    answer.then((value) => {
      answered();
      if (typeof value === "string") answeredChars += value.length;
    }, answered);
    return answer;
  };
}

/** The host calls posted from `start` to `end`: each one's time out and the page's gap before it. */
function callsWithin(start, end) {
  const spans = callSpans.filter((s) => s.posted >= start && s.posted < end).sort((a, b) => a.posted - b.posted);
  let reached = start;
  return spans.map(({ posted, answered }) => {
    const gap = posted - reached;
    reached = Math.max(reached, answered);
    return { out: answered - posted, gap };
  });
}

/** Of the time from `start` to `end`, the part with at least one host call out. */
function hostTimeWithin(start, end) {
  let busy = 0;
  let reached = start;
  const spans = callSpans.filter((s) => s.answered > start && s.posted < end).sort((a, b) => a.posted - b.posted);
  for (const { posted, answered } of spans) {
    const from = Math.max(posted, reached);
    const to = Math.min(answered, end);
    if (to > from) busy += to - from;
    reached = Math.max(reached, to);
  }
  return busy;
}
const shell = (cmd) => post({ kind: "shell", cmd, args: {} });

// The moment the backend accepted the PIN: its answer to auth.login, seen through the bridge global.
let pinAcceptedAt = null;
// The data loads the screens start, so a sale pressed on the screen can wait for its reload.
const RELOAD_ACTIONS = new Set(seven.map(([action]) => action));
let screenLoads = [];
/**
 * The invoices page's own list requests (no `today`) while it opens, so its opening can wait for
 * its answer; null otherwise, so no answer is kept.
 */
let pageLists = null;
let saleAnsweredAt = 0;
let saleCalledAt = 0;
let installed;
Object.defineProperty(window, "dafrelDesktop", {
  configurable: true,
  get: () => installed,
  set(bridge) {
    installed = {
      ...bridge,
      invoke: async (op, payload) => {
        if (op === "db" && payload?.action === "completeSaleFast") saleCalledAt = performance.now();
        const answering = bridge.invoke(op, payload);
        if (op === "db" && RELOAD_ACTIONS.has(payload?.action)) screenLoads.push(answering);
        if (pageLists && op === "db" && payload?.action === "listInvoices" && !payload.payload?.today) pageLists.push(answering);
        const answer = await answering;
        if (op === "db" && payload?.action === "completeSaleFast" && answer.ok) saleAnsweredAt = performance.now();
        if (op === "auth.login" && answer.ok) pinAcceptedAt = performance.now();
        return answer;
      },
    };
  },
});

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));

async function waitFor(what, probe, timeoutMs = 120_000) {
  const deadline = performance.now() + timeoutMs;
  for (;;) {
    const found = probe();
    if (found) return found;
    if (performance.now() > deadline) throw new Error(`timeout: ${what}`);
    await sleep(2);
  }
}

const buttonWithText = (root, text) => [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);

async function signInAndTime() {
  const pad = await waitFor("PIN pad", () => document.querySelector(".pin-pad"));
  for (const digit of settings.pin) {
    buttonWithText(pad, digit).click();
    await sleep(30);
  }
  const enter = await waitFor("sign-in button", () => {
    const button = [...pad.querySelectorAll("button")].find((b) => b.textContent?.includes("دخول"));
    return button && !button.disabled ? button : null;
  });
  pinAcceptedAt = null;
  enter.click();
  await waitFor("PIN accepted", () => pinAcceptedAt !== null);
  await waitFor("sales screen with its products", () => document.querySelector(".pos .pos-tile"), 60_000);
  await frame();
  return performance.now() - pinAcceptedAt;
}

async function call(op, payload) {
  const answer = await installed.invoke(op, payload);
  if (!answer.ok) throw new Error(`${op}: ${answer.code} ${answer.message}`);
  return answer.data;
}
const db = (action, payload = {}) => call("db", { action, payload });
// The benchmark's own calls go past the counting of the screens' loads.
const reload = () => Promise.all(seven.map(([action, payload]) => installed.invoke("db", { action, payload })));

let saleNo = 0;
function sale() {
  saleNo += 1;
  const id = `INV-${8_000_000 + saleNo}-P${(Date.now() % 46656).toString(36).toUpperCase()}`;
  return db("completeSaleFast", {
    invoice: { id, payment: "cash", merchant_id: "", status: "paid", created_at: new Date().toISOString() },
    items: saleItems,
    client: null,
    loyalty_client_upd: null,
    debt_txn: null,
  });
}

const SAVED_TOAST = "تم حفظ الفاتورة";
/** When the toast of a saved sale was last drawn. */
let toastDrawnAt = 0;
const toastsSeen = [];
new MutationObserver(() => {
  const text = document.querySelector(".toast")?.textContent ?? "";
  if (text && toastsSeen.at(-1) !== text) toastsSeen.push(text);
  // Only the last few are told when a sale fails; a long day keeps no more.
  if (toastsSeen.length > 10) toastsSeen.shift();
  // The same toast may only change its text from one sale to the next.
  if (!text.includes(SAVED_TOAST) || text === shownToast) return;
  shownToast = text;
  requestAnimationFrame(() => setTimeout(() => (toastDrawnAt = performance.now()), 0));
}).observe(document, { childList: true, subtree: true, characterData: true });
let shownToast = "";

/**
 * A 5-line sale on the sales screen: five tiles, the cash button, then the screen's own reload
 * after the sale until its data are drawn. Answers [pressed to saved, pressed to reload drawn,
 * pressed to the toast drawn, pressed to the sale's call, the time until saved with no host call
 * out (the page's own work between the calls)].
 */
async function screenSale() {
  // Counted products in stock only: one sold by weight asks for its amount first, and the
  // backend's own sales empty the first products' stock.
  const tiles = [...document.querySelectorAll(".pos .pos-tile:not(.out)")].filter((tile) => !tile.textContent.includes(" / ")).slice(0, 5);
  for (const tile of tiles) tile.click();
  // The cart drawn with its lines: pressed before that, the screen still holds the emptied cart.
  await waitFor("the cart's lines", () => document.querySelectorAll(".pos-ln").length >= tiles.length, 10_000);
  await frame();
  screenLoads = [];
  shownToast = document.querySelector(".toast")?.textContent ?? "";
  const charsBefore = answeredChars;
  const start = performance.now();
  document.querySelector(".pos-pay-cash").click();
  // The backend's answer, not the toast: a failed receipt print replaces that toast at once.
  await waitFor("the sale saved", () => saleAnsweredAt > start, 20_000).catch((error) => {
    const toast = toastsSeen.slice(-3).join(" / ") || "none";
    const lines = document.querySelectorAll(".pos-ln").length;
    const dialog = document.querySelector("[role=dialog], .modal")?.textContent?.slice(0, 120) ?? "none";
    const pay = [...document.querySelectorAll(".pos-pay-cash")].map((b) => `${b.textContent}:${b.disabled}`);
    throw new Error(`${error.message} (toast: ${toast}; cart lines: ${lines}; tiles: ${tiles.length}; dialog: ${dialog}; pay: ${pay}; calls: ${recentCalls.slice(-6).join(" | ")})`);
  });
  const saved = saleAnsweredAt - start;
  const called = saleCalledAt - start;
  const pageTime = saved - hostTimeWithin(start, saleAnsweredAt);
  saleCalls.push(callsWithin(start, saleAnsweredAt));
  await waitFor("the reload after the sale", () => screenLoads.length >= seven.length);
  await Promise.all(screenLoads);
  await frame();
  await frame();
  const drawn = performance.now() - start;
  // The toast comes before the reload; one replaced at once by a failed print is not waited for.
  return [saved, drawn, toastDrawnAt > start ? toastDrawnAt - start : Number.NaN, called, pageTime, answeredChars - charsBefore];
}

/** Each screen sale's host calls, for the figures per call of a set. */
let saleCalls = [];

/** Per host call of the sales of a set (by its place in the sale): its time out, the page's gap before it. */
function printCallFigures() {
  const most = Math.max(0, ...saleCalls.map((calls) => calls.length));
  const med = (values) => (values.length ? quantile(values, 0.5).toFixed(1) : "-");
  const p99 = (values) => (values.length ? quantile(values, 0.99).toFixed(0) : "-");
  const parts = [];
  for (let i = 0; i < most; i++) {
    const out = saleCalls.filter((c) => c.length > i).map((c) => c[i].out);
    const gap = saleCalls.filter((c) => c.length > i).map((c) => c[i].gap);
    parts.push(`#${i + 1} gap ${med(gap)}/${p99(gap)} out ${med(out)}/${p99(out)}`);
  }
  print(`    host calls per sale ${saleCalls.map((c) => c.length).join(",")}`);
  print(`    per call (median/p99 ms): ${parts.join(" | ")}`);
  saleCalls = [];
}

/** `count` sales pressed back to back, or each after `pauseMs` of quiet. */
async function pressSet(label, count, pauseMs) {
  const saved = [];
  const drawn = [];
  const toast = [];
  const called = [];
  const pageTime = [];
  const readsBefore = foldReads;
  for (let i = 0; i < count; i++) {
    // Uneven pauses, so the presses land at different points of the idle work.
    if (pauseMs > 0) await sleep(pauseMs + ((i * 137) % 400));
    const [a, b, c, d, e] = await screenSale();
    saved.push(a);
    drawn.push(b);
    if (!Number.isNaN(c)) toast.push(c);
    called.push(d);
    pageTime.push(e);
  }
  print(`${label} (fold reads meanwhile: ${foldReads - readsBefore})`);
  print(figureLine("  pressed to saved", saved));
  print(figureLine("    pressed to the sale's call", called));
  print(figureLine("    the page's time between host calls", pageTime));
  if (toast.length > 0) print(figureLine("  pressed to the toast drawn", toast));
  print(figureLine("  pressed to the reload drawn", drawn));
  printCallFigures();
}

/** The presses while the first fold of the books runs at idle, then after a books request finished it. */
async function measurePresses() {
  const count = Math.max(30, settings.presses);
  const PAUSE_MS = 1_000;
  await pressSet("fold running, each press after a pause", count, PAUSE_MS);
  await pressSet("fold running, back to back", count, 0);
  const asked = performance.now();
  await db("getTrialBalance", {});
  print(`a books request finishing the fold: ${(performance.now() - asked).toFixed(0)} ms`);
  await sleep(2 * PAUSE_MS);
  await pressSet("fold finished, back to back", count, 0);
  await pressSet("fold finished, each press after a pause", count, PAUSE_MS);
}

/**
 * The slow-disk run: `presses` sales each pressed 1 s after the last one's reload was drawn, then
 * as many back to back. Each set is framed by "set-begin"/"set-end" lines (the bench counts the
 * flushes between them) and ends with a "set" line of its pressed-to-saved times.
 */
async function measurePaced() {
  for (const [kind, pauseMs] of [["paced", 1_000], ["back-to-back", 0]]) {
    // One sale first, unmeasured, so each set starts from the same state of the log.
    await screenSale();
    await sleep(pauseMs);
    print(`set-begin ${kind}`);
    const saved = [];
    for (let i = 0; i < settings.presses; i++) {
      const [pressedToSaved] = await screenSale();
      saved.push(pressedToSaved);
      if (pauseMs > 0) await sleep(pauseMs);
    }
    print(`set-end ${kind}`);
    print(`set ${JSON.stringify({ kind, saved })}`);
  }
}

async function measureScreen() {
  const saved = [];
  const drawn = [];
  for (let i = 0; i < RUNS; i++) {
    const [a, b] = await screenSale();
    saved.push(a);
    drawn.push(b);
  }
  print(figureLine("sales screen: 5-line sale pressed to saved", saved));
  print(figureLine("sales screen: pressed to the reload drawn", drawn));
}

async function measureBackend() {
  // Let the sales screen's own start-up calls settle first.
  await sleep(2000);
  print(figureLine("refreshAll: the seven loads at once", await sampleTimes(RUNS, 2, reload)));
  print(figureLine("a sale, then the seven loads", await sampleTimes(RUNS, 1, async () => {
    await sale();
    await reload();
  })));
  let callsPerSale = 0;
  const sales = await sampleTimes(RUNS, 5, async () => {
    const before = hostCalls;
    await sale();
    callsPerSale = hostCalls - before;
  });
  print(figureLine("5-line cash sale (completeSaleFast)", sales, `  host calls ${callsPerSale}`));
  print(`the last sale's host calls: ${recentCalls.slice(-callsPerSale).join(" | ")}`);
  const waits = [];
  for (let i = 0; i < Math.min(RUNS, 10); i++) {
    await sale();
    const reloading = reload();
    const start = performance.now();
    await sale();
    waits.push(performance.now() - start);
    await reloading;
  }
  print(figureLine("a sale pressed as the post-sale reload starts", waits));
  for (const [label, payload] of listCases(Date.now())) {
    const answer = await db("listInvoices", payload);
    const times = await sampleTimes(RUNS, 1, () => db("listInvoices", payload));
    print(figureLine(`listInvoices ${label}`, times, `  ${answer.invoices.length} of ${answer.matching}`));
  }
}

/**
 * What carrying the catalogue costs in the bridge alone, beside the sign-in figures: its read
 * sent straight to the host and parsed (no backend, no mapping), and a text of the same size read
 * from a file (no SQL). Measured once the program has settled.
 */
async function measureCatalogueCarry() {
  const hostText = (cmd, args) => post({ kind: "invoke", cmd, args });
  let catalogue = "";
  const read = await sampleTimes(RUNS, 1, async () => {
    catalogue = await hostText("db_all", { sql: PRODUCT_LIST.selectAll, params: [] });
    JSON.parse(catalogue);
  });
  const mb = (text) => `${(text.length / 1e6).toFixed(1)} M characters`;
  print(figureLine("the catalogue's read alone (host, bridge, parse)", read, `  ${mb(catalogue)}`));
  const info = JSON.parse(await hostText("app_info", {})).value;
  const path = `${info.data_dir}/bench-catalogue.json`;
  await hostText("fs_write_text", { path, text: catalogue });
  let carried = "";
  const file = await sampleTimes(RUNS, 1, async () => {
    carried = JSON.parse(await hostText("fs_read_text", { path })).value;
  });
  await hostText("fs_remove", { path });
  print(figureLine("the same text from a file (bridge and parse, no SQL)", file, `  ${mb(carried)}`));
}

/** Each of the seven loads' answer, in characters of JSON. */
async function loadSizes() {
  const answers = await reload();
  return Object.fromEntries(answers.map((answer, i) => [seven[i][0], answer.ok ? JSON.stringify(answer.data).length : -1]));
}

/**
 * A long day: `presses` sales back to back; at 200 sales and every `every` a "day" line with the
 * block's pressed-to-saved and pressed-to-reload-drawn times, the host's answer characters per
 * sale, the seven loads' sizes, a large answer's size (read then) and the page's element count;
 * the other side reads the processes before those reads ("day-rush") and after them. At the end, 15 s idle and a last "day-idle" line.
 */
async function measureDay() {
  const total = settings.presses;
  const every = Math.max(1, settings.every);
  const marks = new Set([Math.min(200, every), total]);
  for (let n = every; n < total; n += every) marks.add(n);
  let block = { saved: [], drawn: [], chars: [] };
  for (let n = 1; n <= total; n++) {
    const [saved, drawn, , , , chars] = await screenSale();
    block.saved.push(saved);
    block.drawn.push(drawn);
    block.chars.push(chars);
    if (!marks.has(n)) continue;
    // The other side reads the processes as the rush left them, before this mark's own reads.
    const opened = settings.pages ? await openPages() : null;
    print("day-rush");
    await sleep(500);
    const nodes = document.querySelectorAll("*").length;
    const sizes = await loadSizes();
    // A reply of several MB now and then, as the invoices page's longest list.
    const charsBefore = answeredChars;
    await db("listInvoices", { limit: 2000, since: new Date(Date.now() - 30 * 86_400_000).toISOString() });
    const large = answeredChars - charsBefore;
    print(`day ${JSON.stringify({ sales: n, ...block, sizes, large, nodes, opened })}`);
    block = { saved: [], drawn: [], chars: [] };
    // The day prints no figures per host call: a long day keeps none.
    saleCalls = [];
    await sleep(1_500);
    // The other side forces a full collection through the inspector and snapshots the heap
    // meanwhile; the page stays quiet till then.
    print(`day-gc ${JSON.stringify({ sales: n })}`);
    await sleep(3_000);
  }
  await sleep(15_000);
  print(`day-idle ${JSON.stringify({ sales: total })}`);
  await sleep(1_500);
}

const OWNER_PAGES = [
  { name: "invoices", menu: "الفواتير", drawn: () => document.querySelector(".invoice-row, .invoices-page .empty-state") },
  { name: "products", menu: "المنتجات", drawn: () => document.querySelector(".product-row") },
  { name: "clients", menu: "العملاء", drawn: () => document.querySelector(".party-row, .clients-page .empty-state") },
  { name: "reports", menu: "التقارير", drawn: () => document.querySelector(".reports-page") },
];

/** When the frame after `probe` first holds has been drawn. */
async function drawnAfter(what, probe) {
  await waitFor(what, probe, 60_000);
  await frame();
  return performance.now();
}

/**
 * The owner's pages opened from the menu one after another and back to the sales screen, as a
 * shop owner looks in during a rush. For each: clicked to its first rows drawn; for the invoices
 * page also to its own list answered and drawn, and the rows it drew then.
 */
async function openPages() {
  const opened = {};
  for (const page of OWNER_PAGES) {
    const button = await waitFor(`the ${page.name} button`, () => buttonWithText(document.querySelector(".nav-list") ?? document, page.menu));
    pageLists = page.name === "invoices" ? [] : null;
    const start = performance.now();
    button.click();
    const drawn = (await drawnAfter(`the ${page.name} page`, page.drawn)) - start;
    opened[page.name] = { drawn };
    if (page.name === "invoices") {
      await waitFor("the invoices page's list", () => pageLists.length > 0, 60_000);
      await Promise.all(pageLists);
      pageLists = null;
      await frame();
      await frame();
      opened.invoices.listed = performance.now() - start;
      opened.invoices.rows = document.querySelectorAll(".invoice-row").length;
      opened.invoices.foot = document.querySelector(".invoice-foot")?.textContent ?? "";
    }
    // The page's own loads settle, as the owner reads it.
    await sleep(1_000);
    (await waitFor("the sales button", () => buttonWithText(document.querySelector(".nav-list") ?? document, "البيع"))).click();
    await waitFor("the sales screen again", () => document.querySelector(".pos .pos-tile"), 60_000);
    await sleep(300);
  }
  return opened;
}

async function signOut() {
  const button = await waitFor("sign-out button", () => buttonWithText(document, "خروج"));
  button.click();
}

async function run() {
  if (settings.mode === "day") {
    await signInAndTime();
    await sleep(3_000);
    await measureDay();
    return true;
  }
  if (settings.mode === "paced") {
    await signInAndTime();
    await sleep(3_000);
    await measurePaced();
    return true;
  }
  if (settings.onlyPresses) {
    await signInAndTime();
    // A cashier sits down before the first sale: the sign-in's own loads are done by then.
    await sleep(3_000);
    print(`products on the screen's data: ${document.querySelectorAll(".pos .pos-tile").length} tiles shown`);
    await measurePresses();
    return true;
  }
  // Rounds 0..4 sign in at once after a reload, 5..9 after the program settled on the PIN pad.
  const round = Number(sessionStorage.getItem(ROUND_KEY) ?? "0");
  const pinTimes = JSON.parse(sessionStorage.getItem(PIN_TIMES_KEY) ?? "[]");
  if (round >= PIN_ROUNDS) {
    await waitFor("PIN pad", () => document.querySelector(".pin-pad"));
    await sleep(SETTLE_MS);
  }
  pinTimes.push(await signInAndTime());
  sessionStorage.setItem(PIN_TIMES_KEY, JSON.stringify(pinTimes));
  if (round + 1 < 2 * PIN_ROUNDS) {
    sessionStorage.setItem(ROUND_KEY, String(round + 1));
    // The session is not kept in the page, so a reload returns to the PIN pad.
    location.reload();
    return false;
  }
  print(`products on the screen's data: ${document.querySelectorAll(".pos .pos-tile").length} tiles shown`);
  print(figureLine("PIN accepted to the sales screen ready, signed in at once", pinTimes.slice(0, PIN_ROUNDS), "  (a page reload before each)"));
  print(figureLine("PIN accepted to the sales screen ready, after the program settled", pinTimes.slice(PIN_ROUNDS), `  (a reload, then ${SETTLE_MS / 1000} s on the PIN pad)`));
  const again = [];
  for (let i = 0; i < PIN_ROUNDS; i++) {
    await signOut();
    again.push(await signInAndTime());
  }
  print(figureLine("PIN accepted to the sales screen ready, after a sign-out", again));
  // A build whose screen differs still gives the backend's figures.
  await measureScreen().catch((error) => print(`sales screen figures failed: ${error?.message ?? error}`));
  await measureBackend();
  await measureCatalogueCarry();
  return true;
}

if (hostBridge) {
  addEventListener("DOMContentLoaded", () => {
    run().then(
      (finished) => finished && shell("window.destroy"),
      (error) => {
        print(`failed: ${error?.message ?? error} ${error?.stack ?? ""}`);
        return shell("window.destroy");
      },
    );
  });
}

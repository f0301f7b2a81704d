// The receipt printer away during a rush: 20 five-line cash sales with the drawer kick on, each
// followed by its receipt as the sales screen asks for it, then the owner's "open drawer", with a
// network printer on 127.0.0.1 (bench/away_printer) that is black-holed throughout, black-holed and
// back 20 s after the rush began, refusing, or there all along. Prints, per case, the drawer's answer time and words,
// the kicks that reached the printer after it came back, and each sale's print answer: its delay
// after the sale was saved and its words. Real backend, real host commands (the stdio driver);
// the receipt is a fixed 576 x 800 picture, as there is no canvas here. Prints figures; asserts
// nothing.
//
//   node bench/printer-away.mjs [--sales 20] [--back-after 20] [--web <another checkout's web>]
//
// Needs the host build (dafrel-stdio, bench/away_printer) in $DAFREL_BUILD_DIR, else in build/;
// away_printer is taken from this checkout's build when the other has none.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: {
    sales: { type: "string", default: "20" },
    "back-after": { type: "string", default: "20" },
    web: { type: "string" },
  },
});
const SALES = Number(options.sales);
const BACK_AFTER_MS = Number(options["back-after"]) * 1000;
const SALE_EVERY_MS = 130;
const KICK_START = "1b401b7000";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const printerPath = [process.env.DAFREL_BUILD_DIR, join(repo, "build")]
  .filter(Boolean)
  .map((dir) => resolve(dir, "bench", "away_printer"))
  .find((path) => existsSync(path));
if (!printerPath) throw new Error("build bench/away_printer first");

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

/** The stand-in printer: its port, its jobs as they end, and the commands that move it. */
async function startPrinter() {
  const child = spawn(printerPath, [], { stdio: ["pipe", "pipe", "inherit"] });
  const jobs = [];
  let port = 0;
  const waiting = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    const [word, first, second] = line.split(" ");
    if (word === "port") port = Number(first);
    if (word === "job") jobs.push({ at: performance.now(), kick: second.startsWith(KICK_START) });
    if (word === "port" || word === "ok") waiting.shift()?.();
  });
  const answered = () => new Promise((done) => waiting.push(done));
  await answered();
  return {
    port,
    jobs,
    async set(state) {
      child.stdin.write(`${state}\n`);
      await answered();
    },
    close() {
      child.stdin.end("quit\n");
      return new Promise((done) => child.on("close", done));
    },
  };
}

function fixedReceipt() {
  const bytesPerRow = 72;
  const height = 800;
  const data = new Uint8Array(bytesPerRow * height);
  for (let i = 0; i < data.length; i += 7) data[i] = 0x5a;
  return { png_base64: "", mono: { data, bytesPerRow, height } };
}

const web = await startWebLoader(options.web ? resolve(options.web) : undefined);
const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");

async function shop(dataDir) {
  const driver = startDriver(dataDir);
  const receipt = fixedReceipt();
  const platform = await createPlatform(
    { invoke: driver.invoke, shell: () => Promise.reject("no windows here") },
    undefined,
    async () => receipt,
  );
  const backend = await createBackend(platform, { now: () => Date.now() });
  const call = async (name, payload = {}) => {
    const answer = await backend.invoke(name, payload);
    if (!answer.ok) throw new Error(`${name}: ${answer.code} ${answer.message}`);
    return answer.data;
  };
  await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" });
  return { driver, backend, call };
}

const lines = Array.from({ length: 5 }, (_, i) => ({ name: `صنف ${i + 1}`, qty: 1, price: 1000 * (i + 1) }));

async function runCase(label, { state, backAfter }) {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-printer-away-"));
  const printer = await startPrinter();
  const { driver, backend, call } = await shop(dataDir);
  try {
    await call("print.setConfig", { mode: "network", host: "127.0.0.1", port: printer.port, drawer: true });
    await printer.set(state);
    const began = performance.now();
    let backAt = null;
    const backing =
      backAfter === undefined
        ? Promise.resolve()
        : sleep(backAfter).then(async () => {
            await printer.set("back");
            backAt = performance.now();
          });

    const prints = [];
    for (let sale = 1; sale <= SALES; sale++) {
      const pressed = performance.now();
      const id = `INV-${1000 + sale}-BNCH`;
      await call("db", {
        action: "completeSaleFast",
        payload: {
          invoice: { id, payment: "cash", created_at: new Date().toISOString() },
          items: lines,
          client: null,
          debt_txn: null,
          loyalty_client_upd: null,
        },
      });
      const saved = performance.now();
      prints.push(
        backend.invoke("print.afterSale", { invoice_id: id }).then((answer) => ({
          sale,
          delay: performance.now() - saved,
          words: answer.ok ? `printed ${answer.data.printed}, drawer ${answer.data.drawer}` : `${answer.code} ${answer.message}`,
        })),
      );
      await sleep(Math.max(0, SALE_EVERY_MS - (performance.now() - pressed)));
    }
    const asked = performance.now();
    const drawer = await backend.invoke("print.openDrawer", {});
    const drawerTime = performance.now() - asked;
    const answers = await Promise.all(prints);
    await backing;
    // The printer's last jobs end a moment after their answers.
    await sleep(300);

    console.log(`\n${label}`);
    console.log(`  the drawer asked ${seconds(asked - began)} after the rush began, answered in ${seconds(drawerTime)}: ${drawer.ok ? "opened" : `${drawer.code} ${drawer.message}`}`);
    const kicks = printer.jobs.filter((job) => job.kick);
    const lateKicks = backAt === null ? [] : kicks.filter((job) => job.at >= backAt);
    console.log(`  kicks that reached the printer: ${kicks.length}` + (backAt === null ? "" : `, after it came back (${seconds(backAt - began)}): ${lateKicks.length}`));
    // Sales in a row with the same words share one line: the words, then each one's delay.
    const runs = [];
    for (const answer of answers) {
      const last = runs.at(-1);
      if (last?.words === answer.words) last.answers.push(answer);
      else runs.push({ words: answer.words, answers: [answer] });
    }
    for (const { words, answers: same } of runs) {
      const first = same[0].sale;
      const last = same.at(-1).sale;
      const delays = same.map((answer) => (answer.delay / 1000).toFixed(1)).join(" ");
      console.log(`  sale ${first === last ? first : `${first}–${last}`}: ${words}`);
      console.log(`    answered, in s after each was saved: ${delays}`);
    }
  } finally {
    await backend.stopIdleUpkeep?.();
    await driver.close();
    await printer.close();
    rmSync(dataDir, { recursive: true, force: true });
  }
}

try {
  await runCase("black-holed throughout", { state: "blackhole" });
  await runCase(`black-holed, back ${BACK_AFTER_MS / 1000} s after the rush began`, { state: "blackhole", backAfter: BACK_AFTER_MS });
  await runCase("refusing", { state: "refuse" });
  await runCase("there all along", { state: "back" });
} finally {
  await web.close();
}

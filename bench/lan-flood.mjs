// The shop network under guests: the real program (the shell probe with the real pages, under
// xvfb-run, on 127.0.0.1) with a restaurant of 200 sales and a paired waiter's phone. First a quiet
// stretch, then 8 addresses x 8 loops of complete POST /lan/api/me without a token, for 20 s each,
// while the phone polls GET /lan/api/tables every 300 ms and the till's own page times
// listInvoices (the day's list) every 200 ms. Prints, per stretch, the phone's polls answered of
// sent with their p50 and p99, the till's listInvoices median and p90, and the guests' outcomes.
//
//   node bench/lan-flood.mjs [seconds per stretch, default 20]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { quantile } from "./benchFigures.mjs";
import { buildDir, freePort, send, sleep, startProgram } from "./lanProgram.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const SECONDS = Number(process.argv[2] ?? 20);
const ADDRESSES = Array.from({ length: 8 }, (_, i) => `127.0.${i + 1}.9`);
const LOOPS = 8;
const POLL_EVERY_MS = 300;
const PHONE = "127.0.0.7";

function startTill(port) {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-lan-flood-"));
  const reports = [];
  const waiting = [];
  let rest = "";
  const take = (chunk) => {
    const lines = (rest + chunk).split("\n");
    rest = lines.pop();
    for (const line of lines) {
      const found = /\[probe\] (\S+) (.*)$/.exec(line);
      if (!found) continue;
      reports.push({ name: found[1], value: JSON.parse(found[2]) });
      for (const wake of waiting.splice(0)) wake();
    }
  };
  const program = startProgram(dataDir, port, {
    initScripts: [join(repo, "tests", "functional", "init_scripts", "page_driver.js"), join(repo, "bench", "lanFloodOwner.js")],
    onOutput: take,
  });
  return {
    reports,
    async report(name, limitMs = 180_000) {
      const until = Date.now() + limitMs;
      for (;;) {
        const failed = reports.find((r) => r.name === "flood-error");
        if (failed) throw new Error(`the till failed: ${failed.value}`);
        const found = reports.find((r) => r.name === name);
        if (found) return found.value;
        if (Date.now() > until) throw new Error(`no report ${name}`);
        await Promise.race([new Promise((wake) => waiting.push(wake)), sleep(500)]);
      }
    },
    async stop() {
      await program.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

async function pollFor(seconds, port, token) {
  const polls = [];
  const until = performance.now() + seconds * 1000;
  while (performance.now() < until) {
    const next = performance.now() + POLL_EVERY_MS;
    const { status, ms } = await send(port, "GET", "/lan/api/tables", { headers: { Authorization: `Bearer ${token}` }, from: PHONE });
    polls.push({ status, ms });
    await sleep(Math.max(0, next - performance.now()));
  }
  return polls;
}

function stretchLine(label, polls, lists) {
  const answered = polls.filter((p) => p.status === 200);
  const times = answered.map((p) => p.ms);
  const f = (value) => (Number.isFinite(value) ? value.toFixed(0) : "-");
  const listTimes = lists.map((r) => r.ms);
  console.log(
    `${label.padEnd(8)} phone polls answered ${answered.length}/${polls.length} (${((100 * answered.length) / Math.max(1, polls.length)).toFixed(1)} %), ` +
      `p50 ${f(quantile(times, 0.5))} ms, p99 ${f(quantile(times, 0.99))} ms; ` +
      `till listInvoices median ${f(quantile(listTimes, 0.5))} ms, p90 ${f(quantile(listTimes, 0.9))} ms (n=${listTimes.length})`,
  );
}

async function main() {
  const port = await freePort();
  const till = startTill(port);
  try {
    await till.report("flood-lan");
    const { code } = await till.report("flood-code");
    const paired = await send(port, "POST", "/lan/api/pair", { body: { code, name: "جوال" }, from: PHONE });
    if (paired.status !== 200) throw new Error(`pairing answered ${paired.status} ${paired.body}`);
    const { token } = JSON.parse(paired.body);
    console.log(`build: ${buildDir}`);

    const listsBetween = (from, to) =>
      till.reports.filter((r) => r.name === "flood-list" && r.value.at >= from && r.value.at < to).map((r) => r.value);

    const quietFrom = Date.now();
    const quiet = await pollFor(SECONDS, port, token);
    stretchLine("quiet", quiet, listsBetween(quietFrom, Date.now()));

    const guests = new Worker(new URL("./tokenlessGuests.mjs", import.meta.url), {
      workerData: { port, addresses: ADDRESSES, loops: LOOPS },
    });
    try {
      await sleep(500);
      const floodFrom = Date.now();
      const flood = await pollFor(SECONDS, port, token);
      const floodTo = Date.now();
      const outcomes = await new Promise((done) => {
        guests.once("message", done);
        guests.postMessage("stop");
      });
      stretchLine("flood", flood, listsBetween(floodFrom, floodTo));
      const total = Object.values(outcomes).reduce((sum, n) => sum + n, 0);
      console.log(
        `guests: ${ADDRESSES.length} addresses x ${LOOPS} loops, ${total} requests (${(total / SECONDS).toFixed(0)}/s): ` +
          Object.entries(outcomes)
            .map(([outcome, count]) => `${outcome} ${count}`)
            .join(", "),
      );
      const failed = flood.filter((p) => p.status !== 200);
      if (failed.length > 0) {
        const counts = new Map();
        for (const { status } of failed) counts.set(status, (counts.get(status) ?? 0) + 1);
        console.log(`phone's polls not answered: ${[...counts].map(([s, n]) => `${s} ${n}`).join(", ")}`);
      }
    } finally {
      await guests.terminate();
    }
  } finally {
    await till.stop();
  }
}

await main();

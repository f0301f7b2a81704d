// What a hostile spreadsheet costs the engine: each workbook is made in the real engine
// (WebKitGTK under xvfb-run, through the shell probe's hostile-sheets page) and read once by the
// import reader; the engine's web process is sampled meanwhile. Prints, per file, the answer, the
// reading time and how much the web process grew over what it held before the reading.
// Asserts nothing.
//
//   node bench/hostile-sheets.mjs [file names…]
//
// Needs tests/shell_probe in $DAFREL_BUILD_DIR, else in build/, and xvfb-run.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const FILES = [
  "zip_bomb",
  "wide_rows_35mb",
  "distinct_texts_below_limit",
  "empty_rows_below_limit",
  "shared_strings_below_limit",
];
const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = resolve(process.env.DAFREL_BUILD_DIR ?? join(repo, "build"));
const probe = join(buildDir, "tests", "shell_probe");
const MiB = 1024 * 1024;

function processes() {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const comm = stat.slice(stat.indexOf("(") + 1, close);
      const ppid = Number(stat.slice(close + 2).split(" ")[1]);
      found.push({ pid: Number(entry), ppid, comm });
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

/** The web processes started under `root`, the engine that runs the page's scripts. */
function webProcessesUnder(root) {
  const all = processes();
  const mine = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const { pid, ppid } of all) {
      if (mine.has(ppid) && !mine.has(pid)) {
        mine.add(pid);
        grew = true;
      }
    }
  }
  return all.filter(({ pid, comm }) => mine.has(pid) && comm.startsWith("WebKitWebProces")).map(({ pid }) => pid);
}

function residentBytes(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (match) total += Number(match[1]) * 1024;
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

function measure(file) {
  const dataDir = mkdtempSync(join(tmpdir(), "dafrel-bench-"));
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1366x900x24", probe, `--page=index.html?probe=hostile-sheets&file=${file}`], {
    env: { ...process.env, DAFREL_USER_DATA: dataDir },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const result = { file };
  let before = null;
  let peak = 0;
  let pids = [];
  const sampler = setInterval(() => {
    if (pids.length === 0) pids = webProcessesUnder(child.pid);
    const rss = residentBytes(pids);
    if (before !== null && rss > peak) peak = rss;
  }, 10);
  const onLine = (line) => {
    const at = line.indexOf("[probe] ");
    if (at < 0) return;
    const rest = line.slice(at + 8);
    const space = rest.indexOf(" ");
    const [name, value] = [rest.slice(0, space), JSON.parse(rest.slice(space + 1))];
    if (name === "hostile-ready") Object.assign(result, value);
    if (name === "hostile-start") {
      before = residentBytes(pids);
      peak = before;
    }
    if (name === "hostile-read") {
      Object.assign(result, value, { before, growth: peak - before });
      before = null;
    }
  };
  createInterface({ input: child.stdout }).on("line", onLine);
  createInterface({ input: child.stderr }).on("line", onLine);
  const timeout = setTimeout(() => child.kill("SIGTERM"), 600_000);
  return new Promise((done) => {
    child.on("close", () => {
      clearInterval(sampler);
      clearTimeout(timeout);
      rmSync(dataDir, { recursive: true, force: true });
      done(result);
    });
  });
}

const mib = (bytes) => `${(bytes / MiB).toFixed(0)} MiB`;
for (const file of process.argv.length > 2 ? process.argv.slice(2) : FILES) {
  const result = await measure(file);
  if (!result.outcome) {
    console.log(`${file}: the engine did not report`);
    continue;
  }
  const answer = result.outcome.ok
    ? `read ${result.outcome.rows} rows, ${result.outcome.cells} cells`
    : `${result.outcome.code} ${result.outcome.message}`;
  console.log(
    `${file} (${mib(result.plain)} inflated from ${mib(result.bytes)}): ${answer} in ${(result.ms / 1000).toFixed(2)} s; ` +
      `web process ${mib(result.before)} before, grew by ${mib(result.growth)}`,
  );
}

// Database commands from a page through the shell's real bridge (the page client in host.js):
// the same statements as the stdio driver's benchmark, timed in the page. Prints "[bench]" lines.
import { invoke, shell } from "/host.js";

const print = (text) => console.log(`[bench] ${text}`);
const db = (cmd, sql, params = []) => invoke(cmd, { sql, params });

function median(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// WebKit coarsens the page's clock (to 1 ms here), so calls shorter than that are timed in
// batches: each sample is one batch's time divided by its calls.
async function timeCalls(count, perBatch, work) {
  const samples = [];
  const started = performance.now();
  for (let i = 0; i < count; i += perBatch) {
    const start = performance.now();
    for (let j = i; j < i + perBatch; j++) await work(j);
    samples.push(((performance.now() - start) * 1000) / perBatch);
  }
  const meanUs = ((performance.now() - started) * 1000) / count;
  return { medianUs: median(samples), meanUs, count, perBatch };
}

function clockStepUs() {
  let smallest = Infinity;
  for (let i = 0; i < 200; i++) {
    const a = performance.now();
    let b = performance.now();
    while (b === a) b = performance.now();
    smallest = Math.min(smallest, b - a);
  }
  return smallest * 1000;
}

function line(label, { medianUs, meanUs, count, perBatch }) {
  const batches = perBatch > 1 ? ` in batches of ${perBatch}` : "";
  return `${label.padEnd(30)} median ${medianUs.toFixed(1).padStart(9)} us  mean ${meanUs
    .toFixed(1)
    .padStart(9)} us  over ${count} calls${batches}`;
}

try {
  const info = await invoke("app_info");
  await invoke("db_open", { path: `${info.data_dir}/bench.db` });
  await db(
    "db_run",
    "CREATE TABLE items(id TEXT PRIMARY KEY, name TEXT NOT NULL, price_minor INTEGER NOT NULL, " +
      "qty_milli INTEGER NOT NULL, note TEXT, ratio REAL)",
  );
  await db("db_run", "CREATE TABLE sales(id INTEGER PRIMARY KEY, total_minor INTEGER, created_at TEXT)");

  const tiny = await timeCalls(1000, 20, () => db("db_all", "SELECT 1"));
  const inserts = await timeCalls(1000, 20, (i) =>
    db("db_run", "INSERT INTO sales(total_minor, created_at) VALUES (?1, ?2)", [
      i * 125,
      "2025-01-01T10:00:00.000Z",
    ]),
  );

  await db("db_run", "BEGIN IMMEDIATE");
  for (let i = 0; i < 1000; i++) {
    await db("db_run", "INSERT INTO items VALUES (?1, ?2, ?3, ?4, ?5, ?6)", [
      `P-${i}`,
      `صنف رقم ${i}`,
      250 * i,
      1000 + i,
      i % 3 ? null : "ملاحظة",
      i / 7,
    ]);
  }
  await db("db_run", "COMMIT");
  const queries = await timeCalls(200, 1, async () => {
    const rows = await db("db_all", "SELECT * FROM items ORDER BY id");
    if (rows.length !== 1000) throw new Error(`expected 1000 rows, got ${rows.length}`);
  });
  await invoke("db_close");

  print(`page bridge of the shell, synchronous FULL, WAL; page clock step ${clockStepUs().toFixed(1)} us`);
  print(line("db_all SELECT 1 (bridge alone)", tiny));
  print(line("db_run INSERT (autocommit)", inserts));
  print(line("db_all 1000 rows x 6 columns", queries));
} catch (error) {
  print(`failed: ${error}`);
}
await shell("window.destroy");

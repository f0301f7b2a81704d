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

// The adapter's encoding (boot/platform.ts): the engine's own encoder, else digits into bytes.
const DIGITS = new TextEncoder().encode("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
function base64Text(bytes) {
  if (typeof bytes.toBase64 === "function") return bytes.toBase64();
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let at = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[at++] = DIGITS[n >> 18];
    out[at++] = DIGITS[(n >> 12) & 63];
    out[at++] = DIGITS[(n >> 6) & 63];
    out[at++] = DIGITS[n & 63];
  }
  if (i < bytes.length) {
    const two = i + 1 < bytes.length;
    const n = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    out[at++] = DIGITS[n >> 18];
    out[at++] = DIGITS[(n >> 12) & 63];
    out[at++] = two ? DIGITS[(n >> 6) & 63] : 61;
    out[at++] = 61;
  }
  return new TextDecoder("latin1").decode(out);
}

// A saved PDF or label sheet: encoding in the page, the bridge, and the host's write and fsync.
async function timeFileSaves(folder) {
  const MiB = 1024 * 1024;
  const sizes = [5 * MiB, 50 * MiB];
  for (const size of sizes) {
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i++) bytes[i] = (i * 7919) & 0xff;
    const path = `${folder}/saved-${size}.pdf`;
    const forms = [["base64 text", () => base64Text(bytes)]];
    // 50 MiB as numbers would hold the page for minutes; 5 MiB shows the cost.
    if (size === 5 * MiB) forms.push(["array of numbers", () => Array.from(bytes)]);
    for (const [form, encode] of forms) {
      const start = performance.now();
      const encoded = encode();
      const encodedAt = performance.now();
      await invoke("fs_write_bytes", { path, bytes: encoded });
      const ms = performance.now() - start;
      const encodeMs = encodedAt - start;
      const written = await invoke("fs_size", { path });
      if (written !== size) throw new Error(`wrote ${written} of ${size} bytes`);
      print(
        `fs_write_bytes ${String(size / MiB).padStart(2)} MiB as ${form.padEnd(16)} ${ms
          .toFixed(0)
          .padStart(7)} ms (encoding in the page ${encodeMs.toFixed(0)} ms)`,
      );
      await invoke("fs_remove", { path });
    }
  }
}

try {
  print(`page bridge of the shell, synchronous FULL, WAL; page clock step ${clockStepUs().toFixed(1)} us`);
  print(`engine's own base64 encoder: ${typeof new Uint8Array(0).toBase64 === "function"}`);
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

  print(line("db_all SELECT 1 (bridge alone)", tiny));
  print(line("db_run INSERT (autocommit)", inserts));
  print(line("db_all 1000 rows x 6 columns", queries));
  await timeFileSaves(info.data_dir);

} catch (error) {
  print(`failed: ${error}`);
}
await shell("window.destroy");

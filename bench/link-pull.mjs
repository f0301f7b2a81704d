// A linked till's pull on a large shop: the main till's answer (the mirror read, its revision hash
// and the sealed box) on 50,000 products and 5,000 clients with balances, the same pull when the
// till already holds the revision, and how long a sale posted on the main till meanwhile waits.
// Prints figures; asserts nothing.
//
//   node bench/link-pull.mjs [--products <n>] [--clients <n>] [--runs <n>]
//
// Needs the host build (dafrel-stdio) in $DAFREL_BUILD_DIR, else in build/, and the web packages
// in web/node_modules.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import { figureLine, sampleTimes } from "./benchFigures.mjs";
import { startDriver, startWebLoader } from "./benchHost.mjs";

const { values: options } = parseArgs({
  options: {
    products: { type: "string", default: "50000" },
    clients: { type: "string", default: "5000" },
    runs: { type: "string", default: "5" },
  },
});
const PRODUCTS = Number(options.products);
const CLIENTS = Number(options.clients);
const RUNS = Number(options.runs);

const web = await startWebLoader();
const { createPlatform } = await web.load("/boot/platform.ts");
const { createBackend } = await web.load("/backend/createBackend.ts");
const { createDbHandle } = await web.load("/storage/dbHandle.ts");
const { buildMirror, mirrorRevision } = await web.load("/backend/network/buildMirror.ts");
const { sealBox } = await web.load("/backend/network/cryptoBox.ts");
const { pairTestTill, sendTillMessage } = await web.load("/backend/testing/testTill.ts");
const { salePayload } = await web.load("/test/postingFixture.ts");

const dataDir = mkdtempSync(join(tmpdir(), "dafrel-bench-"));
const driver = startDriver(dataDir);
const millis = (ms) => `${ms.toFixed(0)} ms`;

try {
  const platform = await createPlatform({
    invoke: driver.invoke,
    shell: () => Promise.reject("no windows here"),
  });
  const backend = await createBackend(platform);
  const call = async (op, payload = {}) => {
    const result = await backend.invoke(op, payload);
    if (!result.ok) throw new Error(`${op}: ${result.code} ${result.message}`);
    return result.data;
  };
  const action = (name, payload) => call("db", { action: name, payload });

  await call("auth.setup", { shop_name: "بقالة الأمل", name: "سامر", pin: "1234" });
  const seedStart = performance.now();
  // An import takes at most 20,000 rows at a time.
  for (let from = 0; from < PRODUCTS; from += 20_000) {
    const count = Math.min(20_000, PRODUCTS - from);
    await action("importProducts", {
      items: Array.from({ length: count }, (_, k) => {
        const i = from + k;
        return {
          name: `صنف رقم ${i}`,
          code: `62${String(i).padStart(8, "0")}`,
          sell: 1000 + i,
          buy: 800 + i,
          qty: i % 50,
          unit: i % 3 ? "قطعة" : "كيلو",
          category: `مجموعة ${i % 20}`,
        };
      }),
      source: "bench.xlsx",
    });
  }
  await action("importClients", {
    clients: Array.from({ length: CLIENTS }, (_, i) => ({
      name: `زبون رقم ${i}`,
      phone: `09${String(30000000 + i)}`,
      balance: (i % 7) * 1000 - 2000,
    })),
    source: "bench.csv",
  });
  await action("upsertShop", { lan_enabled: true });
  const [product] = await action("insertProduct", { id: "SALE", name: "شاي", sell: 10, qty: 1e6 });
  console.log(
    `seeded ${PRODUCTS} products and ${CLIENTS} clients in ${((performance.now() - seedStart) / 1000).toFixed(1)} s`,
  );

  const post = async (path, token, body) => {
    const result = await backend.invoke("lan.request", { method: "POST", path, token, body });
    if (!result.ok) throw new Error(`lan.request: ${result.code} ${result.message}`);
    return result.data;
  };
  const { code } = await call("lan.pairStart", { role: "cashier" });
  const till = await pairTestTill((body) => post("/lan/api/cashier/pair", "", JSON.stringify(body)), code);
  let bodyBytes = 0;
  let reachedMain = () => undefined;
  const pull = async (have) => {
    const reply = await sendTillMessage(async (token, body) => {
      const posting = post("/lan/api/cashier", token, body);
      reachedMain();
      const answer = await posting;
      bodyBytes = Buffer.byteLength(JSON.stringify(answer.json));
      return answer;
    }, till, { op: "pull", have }, Date.now());
    return reply.answer;
  };

  const first = await pull("");
  const full = await sampleTimes(RUNS, 1, () => pull(""));
  console.log(
    figureLine("pull, full mirror (till's whole round trip)", full, `  answer ${(bodyBytes / 1048576).toFixed(1)} MiB`),
  );
  const same = await sampleTimes(RUNS, 1, () => pull(first.rev));
  console.log(figureLine("pull, revision unchanged (same: true)", same));

  // Where the time goes, on the same database through its own handle.
  const db = createDbHandle(driver.invoke);
  let mirror = null;
  const read = await sampleTimes(RUNS, 1, async () => (mirror = await buildMirror(db)));
  console.log(figureLine("  buildMirror (five reads over the host)", read));
  const hash = await sampleTimes(RUNS, 1, () => mirrorRevision(mirror));
  console.log(figureLine("  revision (JSON text and SHA-256)", hash));
  const seal = await sampleTimes(RUNS, 1, () => sealBox(till.secret, { rev: "x", mirror }));
  console.log(figureLine("  sealing the answer", seal));

  let n = 0;
  const sale = async () => {
    n++;
    const start = performance.now();
    await action(
      "completeSaleFast",
      salePayload(`INV-B${n}`, [{ product_id: product.id, name: product.name, qty: 1, price: 10 }]),
    );
    return performance.now() - start;
  };
  const alone = await sampleTimes(RUNS, 3, sale);
  const waits = [];
  for (let i = 0; i < RUNS; i++) {
    const reached = new Promise((done) => (reachedMain = done));
    const pulling = pull("");
    await reached;
    await new Promise((wait) => setTimeout(wait, 20));
    waits.push(await sale());
    await pulling;
  }
  console.log(figureLine("sale on the main till, alone", alone));
  console.log(figureLine("sale on the main till, sent 20 ms after a pull reached the main till", waits));
  console.log(
    `a sale waits behind a pull for the rest of it: at most ${millis(Math.max(...waits))} here; ` +
      "the pull runs on the main queue as one operation",
  );
  await backend.shutdown?.();
} finally {
  await driver.close();
  await web.close();
  rmSync(dataDir, { recursive: true, force: true });
}

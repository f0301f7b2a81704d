import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BOOT_INDEXES } from "../storage/bootIndexes";
import { WAL_BOUND_PAGES, WAL_KEEP_BYTES } from "../storage/walUpkeep";
import { startHostDriver } from "../test/hostDriver";
import type { ActionName } from "./actions/actionTable";
import { INTERNAL_MESSAGE } from "./envelope";
import { CLIENT_LIST, DEBT_LIST } from "./clients/clientLists";
import { FOLD_SLICE, IDLE_FOLD_SLICE } from "./ledger/ledgerFold";
import { salePayload } from "../test/postingFixture";
import { PRODUCT_LIST } from "./products/productList";
import {
  OWNER_PIN,
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
} from "./testing/backendHarness";
import { eventually } from "../test/eventually";

interface SentStatement {
  cmd: string;
  sql: string;
  /** The rows a db_all answered, once it has; those packed into one JSON text counted in it. */
  rows?: number;
}

function rowsOf(answer: unknown): number | undefined {
  if (!Array.isArray(answer)) return undefined;
  const packed: unknown = answer.length === 1 ? answer[0]?.rows : undefined;
  return typeof packed === "string" ? (JSON.parse(packed) as unknown[]).length : answer.length;
}

/**
 * A host process whose database statements are noted, each as its command and SQL text, with
 * the rows each read answered; `onSend` sees each as it goes out.
 */
function notingDriver(onSend?: (statement: SentStatement) => void) {
  const host = startHostDriver();
  const sent: SentStatement[] = [];
  const driver = {
    ...host,
    invoke: async <T>(cmd: string, args?: Record<string, unknown>, window?: string) => {
      if (cmd !== "db_run" && cmd !== "db_all") return host.invoke<T>(cmd, args, window);
      const statement: SentStatement = { cmd, sql: String(args?.sql) };
      sent.push(statement);
      onSend?.(statement);
      const answer = await host.invoke<T>(cmd, args, window);
      statement.rows = rowsOf(answer);
      return answer;
    },
  };
  return { driver, sent };
}

/** The fold's reads of the sales' audit rows. */
// The fold's read of invoice events (its read of imported invoices names the same entity).
const isEventRead = ({ cmd, sql }: SentStatement) =>
  cmd === "db_all" && sql.includes("a.action IN ('sale', 'void', 'return', 'amend')");

/** `count` sales written straight into the tables, each with its audit row. */
async function writeSales(test: TestBackend, count: number) {
  const run = (sql: string) => test.driver.invoke("db_run", { sql, params: [] });
  const numbers = `WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ${count})`;
  await run(`${numbers} INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor,
      vat_rate_pct, vat_minor, rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at)
    SELECT 'INV-' || k, 5000 + k, 'posted', 'cash', 1000, 0, 0, 0, 0, 0, 1000, 1000, 'U', '2026-02-01T10:00:00.000Z' FROM n`);
  await run(`${numbers} INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at)
    SELECT 'sale', 'invoice', 'INV-' || k, 'U', json_object('number', 5000 + k, 'total_minor', 1000), '2026-02-01T10:00:00.000Z' FROM n`);
}

const deviceConfigOf = (test: TestBackend) =>
  JSON.parse(readFileSync(join(test.driver.dataDir, "device-config.json"), "utf8"));

async function refuseShopWrites(test: TestBackend, text: string) {
  await test.driver.invoke("db_run", {
    sql: `CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, '${text}'); END`,
    params: [],
  });
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("createBackend", () => {
  it("opens dafrel.db in the data folder, migrated, and answers status and auth.status", async () => {
    const test = await startTestBackend();
    await expect(test.call("status", {})).resolves.toEqual({
      schema_version: 14,
      db_path: join(test.driver.dataDir, "dafrel.db"),
      app_version: "1.5.0",
    });
    await expect(test.call("auth.status", {})).resolves.toEqual({
      setup_done: false,
      user: null,
      users: [],
      linked: null,
      install_kind: null,
    });
  });

  it("folds the books' history when the main queue is idle, so the next books request reads no events", async () => {
    const { driver, sent } = notingDriver();
    const eventReads = () => sent.filter(isEventRead);
    const test = await startSetUpBackend({}, { driver });
    const sales = FOLD_SLICE + 100;
    await writeSales(test, sales);
    // A job on the main queue, then nothing: the idle timer starts the fold in slices.
    await test.call("status", {});
    await eventually(
      () => expect(eventReads().length).toBeGreaterThanOrEqual(Math.ceil(sales / IDLE_FOLD_SLICE)),
      { timeout: 30_000, interval: 100 },
    );
    const before = eventReads().length;
    const trial = (await test.call("db", { action: "getTrialBalance", payload: {} })) as {
      rows: Array<{ key: string; credit: number }>;
    };
    expect(eventReads().length).toBe(before);
    expect(trial.rows.find((row) => row.key === "41")?.credit).toBe(sales * 10);
  }, 60_000);

  it("folds at idle in small slices, so a sale pressed during one waits for that slice alone, and a books request takes the rest in large ones", async () => {
    let test: TestBackend | null = null;
    let pressed = -1;
    let asked: Promise<[unknown, unknown]> | null = null;
    const { driver, sent } = notingDriver((statement) => {
      // A sale, then a books request, come while the first idle slice reads its rows.
      if (asked || !test || !isEventRead(statement)) return;
      pressed = sent.length;
      asked = Promise.all([
        test.call("db", {
          action: "completeSaleFast",
          payload: salePayload("INV-9001-AAA", [{ name: "شاي", qty: 1, price: 10 }]),
        }),
        test.call("db", { action: "getTrialBalance", payload: {} }),
      ]);
    });
    test = await startSetUpBackend({}, { driver });
    const sales = FOLD_SLICE + 2 * IDLE_FOLD_SLICE;
    await writeSales(test, sales);
    await test.call("status", {});
    await eventually(() => expect(asked).not.toBeNull(), { timeout: 30_000, interval: 20 });
    const [, trial] = (await asked!) as [unknown, { rows: Array<{ key: string; credit: number }> }];

    // The slice under way read a small slice's rows (the setup's own audit row aside), and the
    // sale was written next.
    expect(sent[pressed - 1].rows).toBeGreaterThan(IDLE_FOLD_SLICE - 5);
    expect(sent[pressed - 1].rows).toBeLessThanOrEqual(IDLE_FOLD_SLICE);
    const saleWritten = sent.findIndex(
      ({ sql }, at) => at >= pressed && sql.startsWith("INSERT INTO invoices"),
    );
    expect(saleWritten).toBeGreaterThan(0);
    expect(sent.slice(pressed, saleWritten).filter(isEventRead)).toEqual([]);
    // Hurried by the request, the rest went in the large slices.
    const hurried = sent.slice(saleWritten).filter(isEventRead);
    expect(hurried.map(({ rows }) => rows)).toEqual([
      FOLD_SLICE,
      sales + 1 - FOLD_SLICE - sent[pressed - 1].rows!,
    ]);
    expect(trial.rows.find((row) => row.key === "41")?.credit).toBe(sales * 10 + 10);
  }, 60_000);

  it("reads the lists every sign-in loads when the main queue is idle, so the next load reads none of them whole", async () => {
    const wholeLists = new Map([
      [PRODUCT_LIST.selectAll, "products"],
      [CLIENT_LIST.selectAll, "clients"],
      [DEBT_LIST.selectAll, "debts"],
    ]);
    const { driver, sent } = notingDriver();
    const wholeReads = () =>
      sent.flatMap(({ cmd, sql }) => (cmd === "db_all" && wholeLists.get(sql)) || []);
    const test = await startSetUpBackend({}, { driver });
    const act = (action: ActionName, payload: unknown) => test.call("db", { action, payload });
    await act("insertProduct", { name: "سكر", sell: 10 });
    const [client] = (await act("insertClient", { name: "أبو سمير" })) as Array<{ id: string }>;
    await act("insertDebtTxn", { client_id: client.id, type: "debt", amount: 500 });
    // Nothing asked for them: only the idle reading reads them.
    await eventually(
      () => expect(wholeReads().toSorted()).toEqual(["clients", "debts", "products"]),
      {
        timeout: 10_000,
        interval: 50,
      },
    );

    const [products, clients, debts] = await Promise.all(
      (["getProducts", "getClients", "getDebtTxns"] as const).map((action) => act(action, {})),
    );
    expect(wholeReads()).toHaveLength(3);
    expect(products).toEqual([expect.objectContaining({ name: "سكر", sell: 10 })]);
    expect(clients).toEqual([expect.objectContaining({ name: "أبو سمير" })]);
    expect(debts).toEqual([expect.objectContaining({ client_name: "أبو سمير", amount: 500 })]);
  });

  it("sets the lists' change tracking up at open, so a sign-in before the idle reading sends the catalogue's read first", async () => {
    const { driver, sent } = notingDriver();
    const test = await startSetUpBackend({}, { driver });
    sent.length = 0;
    await test.call("db", { action: "getProducts", payload: {} });
    // The whole read happened here, not in the idle reading, and nothing was set up before it.
    expect(sent.map(({ sql }) => sql)).toEqual([
      "DELETE FROM temp.dafrel_changed_products",
      "PRAGMA data_version",
      PRODUCT_LIST.selectAll,
    ]);
    // The tracking set up at open notes a later change, which the next read takes alone.
    await test.call("db", { action: "insertProduct", payload: { name: "ملح", sell: 5 } });
    sent.length = 0;
    const products = (await test.call("db", { action: "getProducts", payload: {} })) as Array<{
      name: string;
    }>;
    expect(products.map((p) => p.name)).toContain("ملح");
    expect(sent.map(({ sql }) => sql)).not.toContain(PRODUCT_LIST.selectAll);
  });

  it("adds the boot indexes beside schema version 14 and bounds the write-ahead log", async () => {
    const test = await startTestBackend();
    const all = (sql: string) => test.driver.invoke("db_all", { sql, params: [] });
    await expect(all("SELECT version FROM schema_version")).resolves.toEqual([{ version: 14 }]);
    const indexes = await all("SELECT name FROM sqlite_master WHERE type = 'index'");
    expect(indexes).toEqual(
      expect.arrayContaining(
        BOOT_INDEXES.map((index) => ({ name: /INDEX IF NOT EXISTS (\w+)/.exec(index.sql)![1] })),
      ),
    );
    await expect(all("PRAGMA wal_autocheckpoint")).resolves.toEqual([
      { wal_autocheckpoint: WAL_BOUND_PAGES },
    ]);
    await expect(all("PRAGMA journal_size_limit")).resolves.toEqual([
      { journal_size_limit: WAL_KEEP_BYTES },
    ]);
  });

  it("answers UNKNOWN_OP for an operation outside the table", async () => {
    const test = await startTestBackend();
    await expect(test.invoke("nonsense", {})).resolves.toEqual({
      ok: false,
      code: "UNKNOWN_OP",
      message: "عملية غير معروفة: nonsense",
    });
  });

  it("records an unexpected failure in device-config.json, keeping the file's other keys", async () => {
    const test = await startSetUpBackend();
    writeFileSync(
      join(test.driver.dataDir, "device-config.json"),
      JSON.stringify({ printer: { mode: "network" } }),
    );
    await refuseShopWrites(test, "x".repeat(300));
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    test.clock.now = Date.UTC(2026, 3, 2, 8, 15);
    await expect(
      test.invoke("db", { action: "upsertShop", payload: { phone: "1" } }),
    ).resolves.toEqual({
      ok: false,
      code: "INTERNAL",
      message: INTERNAL_MESSAGE,
    });
    await eventually(() => expect(deviceConfigOf(test).recent_errors).toHaveLength(1));
    expect(deviceConfigOf(test)).toEqual({
      printer: { mode: "network" },
      recent_errors: [{ at: "2026-04-02T08:15:00.000Z", op: "db", message: "x".repeat(200) }],
    });
    expect(console.error).toHaveBeenCalledWith("[dafrel] db failed", "x".repeat(300));
  });

  it("keeps the last 15 failures across a malformed file and records no DomainError", async () => {
    const test = await startSetUpBackend();
    writeFileSync(join(test.driver.dataDir, "device-config.json"), "{ not json");
    await refuseShopWrites(test, "disk full");
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    for (let i = 1; i <= 16; i++) {
      test.clock.now = Date.UTC(2026, 3, 2, 8, i);
      await test.invoke("db", { action: "upsertShop", payload: { phone: String(i) } });
    }
    await test.invoke("auth.login", { user_id: test.ownerId, pin: "0000" });
    await eventually(() =>
      expect(deviceConfigOf(test).recent_errors?.at(-1)?.at).toBe("2026-04-02T08:16:00.000Z"),
    );
    const errors = deviceConfigOf(test).recent_errors as { at: string; op: string }[];
    expect(errors).toHaveLength(15);
    expect(errors[0].at).toBe("2026-04-02T08:02:00.000Z");
    expect(errors.every((entry) => entry.op === "db")).toBe(true);
  });

  it("types each call by its handler", async () => {
    const test = await startTestBackend();
    const status = await test.call("status", {});
    expect(status.schema_version).toBe(14);
    // @ts-expect-error an operation outside the table does not compile
    await expect(test.call("auth.forget", {})).rejects.toMatchObject({ code: "UNKNOWN_OP" });
    // @ts-expect-error a payload without the handler's keys does not compile
    await expect(test.call("auth.login", { user: "x" })).rejects.toMatchObject({
      code: "WRONG_PIN",
    });
  });

  it("finishes the queued work, closes the database and refuses anything new once shutdown starts", async () => {
    const test = await startTestBackend();
    const setup = test.invoke("auth.setup", { name: "سامر", pin: OWNER_PIN });
    const shutdown = test.backend.shutdown();
    await expect(test.invoke("auth.status", {})).resolves.toEqual({
      ok: false,
      code: "SHUTTING_DOWN",
      message: "البرنامج يُغلق الآن",
    });
    await expect(setup).resolves.toMatchObject({ ok: true, data: { role: "owner" } });
    await shutdown;
    await expect(test.query("SELECT 1")).rejects.toEqual(expect.any(String));
    expect(test.backend.shutdown()).toBe(shutdown);
  });
});

// A linked till and its main till as two real backends, each over its own host process and data
// folder; the main till serves its shop network on loopback and the till joins with a real code.
import { copyFileSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { salePayload, type CartLineInput } from "../../test/postingFixture";
import { startHostDriver } from "../../test/hostDriver";
import { OWNER_PIN, type TestBackend } from "../testing/backendHarness";
import {
  joinTill,
  mainWithCashier,
  type ServingMain,
  signInOnTill,
  startServingMain,
} from "../testing/linkedTills";
import type { LinkStatus } from "./linkStatus";
import { eventually } from "../../test/eventually";

const cola: CartLineInput = { product_id: "P-COLA", name: "كولا", qty: 2, price: 50 };
const CASHIER_PIN = "5678";
const TILL_2_FIRST = 2 * 10_000_000 + 1001;

const mainWithCatalogue = (setup: Parameters<typeof startServingMain>[0] = {}) =>
  mainWithCashier(
    { id: "P-COLA", name: "كولا", price_minor: 5000, qty_milli: 50_000 },
    CASHIER_PIN,
    setup,
  );

const status = async (till: TestBackend) => (await till.call("link.status", {})) as LinkStatus;
const outboxRows = (till: TestBackend) =>
  till.query<{ id: string; status: string }>("SELECT id, status FROM sync_outbox ORDER BY seq");
const sell = (till: TestBackend, id: string, invoice: Record<string, unknown> = {}) =>
  till.invoke("db", { action: "completeSaleFast", payload: salePayload(id, [cola], invoice) });
const mainInvoice = (main: ServingMain, id: string) =>
  main.query<{ number: number; created_at: string }>(
    "SELECT number, created_at FROM invoices WHERE id = ?",
    [id],
  );

describe("joining a main till", () => {
  it("takes the main till's copy, sells with its own number and the sale reaches the main till once", async () => {
    const main = await mainWithCatalogue();
    const till = await joinTill(main);
    const auth = await till.call("auth.status", {});
    expect(auth.setup_done).toBe(true);
    expect(auth.users.map((user) => user.name)).toEqual(["سامر", "رنا"]);
    expect(auth.linked).toMatchObject({
      main_name: "بقالة الأمل",
      device_name: "كاشير 2",
      device_no: 2,
      online: true,
      pending: 0,
    });

    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    const sold = await sell(till, "INV-T2-A");
    expect(sold).toMatchObject({ ok: true, data: { invoice: { number: TILL_2_FIRST } } });
    await eventually(async () =>
      expect(await outboxRows(till)).toEqual([{ id: "INV-T2-A", status: "sent" }]),
    );
    expect(await mainInvoice(main, "INV-T2-A")).toEqual([
      { number: TILL_2_FIRST, created_at: expect.any(String) },
    ]);
    const [stock] = await main.query("SELECT qty_milli FROM products WHERE id = 'P-COLA'");
    expect(stock).toEqual({ qty_milli: 48_000 });
  });

  it("keeps the link when the main till answered the pairing but not the first ping; the ticks finish the first copy", async () => {
    const main = await mainWithCatalogue();
    main.fault = (request) =>
      request.path === "/lan/api/cashier"
        ? { ok: true, data: { status: 500, json: { code: "INTERNAL", message: "عطل" } } }
        : null;
    const till = await joinTill(main);
    const waiting = await till.call("auth.status", {});
    expect(waiting).toMatchObject({
      setup_done: false,
      users: [],
      linked: { device_no: 2, online: false },
    });
    const config = JSON.parse(
      readFileSync(join(till.driver.dataDir, "device-config.json"), "utf8"),
    );
    expect(config.link).toMatchObject({ device_no: 2, host: "127.0.0.1", port: main.port });
    await expect(till.invoke("auth.setup", { name: "x", pin: "1111" })).resolves.toMatchObject({
      code: "LINKED",
    });

    main.fault = null;
    await till.backend.linkTick();
    const linked = await till.call("auth.status", {});
    expect(linked.setup_done).toBe(true);
    expect(linked.linked).toMatchObject({ online: true, main_name: "بقالة الأمل" });
    // The number stays spent: the next till is 3.
    const next = await joinTill(main, "كاشير 3");
    expect((await status(next)).device_no).toBe(3);
  });

  it("refuses a join on a device that is set up and not linked", async () => {
    const main = await mainWithCatalogue();
    const other = await startServingMain();
    await expect(
      other.invoke("link.join", { address: main.address, code: await main.pairingCode() }),
    ).resolves.toEqual({
      ok: false,
      code: "HAS_DATA",
      message: "هذا الجهاز فيه محل قائم. الربط لجهاز جديد لم يُعدّ بعد",
    });
  });
});

describe("a linked till's actions", () => {
  it.each([
    ["getReport", { period: "day" }],
    ["recordPurchase", {}],
    ["recordDamage", {}],
    ["importProducts", { products: [] }],
    ["importClients", { clients: [] }],
    ["insertProduct", { name: "x", price: 1 }],
  ])("refuses %s even to the owner", async (action, payload) => {
    const main = await mainWithCatalogue();
    const till = await joinTill(main);
    await signInOnTill(till, main.ownerId, OWNER_PIN);
    await expect(till.invoke("db", { action, payload })).resolves.toEqual({
      ok: false,
      code: "FORBIDDEN",
      message: "هذه العملية من الجهاز الرئيسي",
    });
  });
});

async function linkedPair(setup: Parameters<typeof startServingMain>[0] = {}) {
  const main = await mainWithCatalogue(setup);
  const till = await joinTill(main);
  return { main, till };
}

/** Cuts the main till off and lets the till find out on its next round. */
async function unplug(main: ServingMain, till: TestBackend) {
  await main.stopServing();
  await till.backend.linkTick();
  expect(await status(till)).toMatchObject({ online: false, problem: "" });
}

async function plugBackIn(main: ServingMain, till: TestBackend) {
  await main.startServing();
  await till.backend.linkTick();
}

describe("selling while the main till is away", () => {
  it("posts the sale with the till's number, answers reads from its copy, and pushes on reconnection", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    await unplug(main, till);

    expect(await sell(till, "INV-T2-OFF")).toMatchObject({
      ok: true,
      data: { duplicate: false, invoice: { number: TILL_2_FIRST } },
    });
    expect(await sell(till, "INV-T2-OFF")).toMatchObject({ ok: true, data: { duplicate: true } });
    expect(await outboxRows(till)).toEqual([{ id: "INV-T2-OFF", status: "pending" }]);
    expect(await status(till)).toMatchObject({ online: false, pending: 1 });
    await expect(till.call("db", { action: "getShop", payload: {} })).resolves.toMatchObject({
      name: "بقالة الأمل",
      inv_counter: TILL_2_FIRST,
    });
    await expect(till.call("db", { action: "getClients", payload: {} })).resolves.toEqual([]);
    await expect(
      till.invoke("db", { action: "insertClient", payload: { name: "خالد" } }),
    ).resolves.toEqual({
      ok: false,
      code: "OFFLINE",
      message: "هذا يحتاج الاتصال بالجهاز الرئيسي. البيع يعمل دونه.",
    });
    expect(await mainInvoice(main, "INV-T2-OFF")).toEqual([]);

    await plugBackIn(main, till);
    expect(await outboxRows(till)).toEqual([{ id: "INV-T2-OFF", status: "sent" }]);
    expect(await mainInvoice(main, "INV-T2-OFF")).toEqual([
      { number: TILL_2_FIRST, created_at: expect.any(String) },
    ]);
    // Online, the main till answers with the till's own next number beside its settings.
    await main.call("db", { action: "upsertShop", payload: { name: "بقالة الأمل الكبرى" } });
    await expect(till.call("db", { action: "getShop", payload: {} })).resolves.toMatchObject({
      name: "بقالة الأمل الكبرى",
      inv_counter: TILL_2_FIRST,
    });
    const added = await till.call("db", { action: "insertClient", payload: { name: "خالد" } });
    expect(await main.query("SELECT name FROM clients")).toEqual([{ name: "خالد" }]);
    expect(added).toEqual([expect.objectContaining({ name: "خالد" })]);
  });

  it("numbers a restaurant's orders on the main till, and from its own range while away", async () => {
    const { main, till } = await linkedPair({ business_type: "restaurant" });
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    const orderNo = async (id: string) =>
      (
        (await till.call("db", {
          action: "completeSaleFast",
          payload: salePayload(id, [cola]),
        })) as { invoice: { order_no?: number } }
      ).invoice.order_no;
    expect(await orderNo("INV-R1")).toBe(1);
    expect(await orderNo("INV-R2")).toBe(2);
    await unplug(main, till);
    expect(await orderNo("INV-R3")).toBe(2001);
  });

  it("completes a restaurant sale that holds the main queue while a round waits for that queue", async () => {
    const { main, till } = await linkedPair({ business_type: "restaurant" });
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    // A slow main till: the round holds the to-main queue while its ping is under way, and then
    // needs the main queue, which the sale holds while it asks for its order number.
    main.fault = async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      return null;
    };
    const round = till.backend.linkTick();
    await new Promise((resolve) => setTimeout(resolve, 50));
    const sale = sell(till, "INV-SLOW");
    expect(await sale).toMatchObject({ ok: true, data: { invoice: { order_no: 1 } } });
    await round;
    await eventually(async () =>
      expect(await outboxRows(till)).toEqual([{ id: "INV-SLOW", status: "sent" }]),
    );
  });

  it("leaves a sale pending when its replay fails for a reason that is not the sale's, and sends it on a later round", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    await unplug(main, till);
    for (const id of ["INV-F1", "INV-F2", "INV-F3"]) await sell(till, id);
    await main.driver.invoke("db_run", {
      sql: `CREATE TRIGGER full_disk BEFORE INSERT ON invoices WHEN NEW.id = 'INV-F2'
            BEGIN SELECT RAISE(ABORT, 'disk is full'); END`,
      params: [],
    });
    await plugBackIn(main, till);
    expect(await outboxRows(till)).toEqual([
      { id: "INV-F1", status: "sent" },
      { id: "INV-F2", status: "pending" },
      { id: "INV-F3", status: "pending" },
    ]);
    // One push in that round: the till did not send the rest again and again.
    const config = JSON.parse(
      readFileSync(join(main.driver.dataDir, "device-config.json"), "utf8"),
    );
    expect(
      config.recent_errors.filter((entry: { op: string }) => entry.op === "lan.push"),
    ).toHaveLength(1);

    await main.driver.invoke("db_run", { sql: "DROP TRIGGER full_disk", params: [] });
    await till.backend.linkTick();
    expect((await outboxRows(till)).map((row) => row.status)).toEqual(["sent", "sent", "sent"]);
    const posted = await main.query<{ id: string; n: number }>(
      "SELECT id, COUNT(*) AS n FROM invoices WHERE id LIKE 'INV-F%' GROUP BY id ORDER BY id",
    );
    expect(posted).toEqual([
      { id: "INV-F1", n: 1 },
      { id: "INV-F2", n: 1 },
      { id: "INV-F3", n: 1 },
    ]);
  });

  it("keeps selling once revoked, shows the revocation and reads from its copy", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    const [device] = await main.query<{ id: string }>("SELECT id FROM lan_devices");
    await main.call("lan.revoke", { id: device.id });
    await till.backend.linkTick();
    expect(await status(till)).toMatchObject({
      revoked: true,
      online: false,
      problem: "أُلغي ربط هذا الجهاز من الجهاز الرئيسي",
    });
    expect(await sell(till, "INV-REV")).toMatchObject({ ok: true });
    await expect(till.call("db", { action: "getClients", payload: {} })).resolves.toEqual([]);
  });
});

describe("a customer opened on both tills while apart", () => {
  const SHARED = { name: "زبون جديد مشترك", phone: "0955000111" };
  const accounts = (backend: TestBackend) =>
    backend.query<{ id: string; balance: number }>(
      `SELECT c.id, (SELECT COALESCE(SUM(amount_minor), 0) FROM debt_txns WHERE client_id = c.id)
         AS balance FROM clients c WHERE c.phone = ? AND c.archived = 0`,
      [SHARED.phone],
    );

  it("is one account on both tills after the drain, with the main till's balance, also when cut off again", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    await unplug(main, till);
    const [opened] = (await main.call("db", { action: "insertClient", payload: SHARED })) as {
      id: string;
    }[];
    const offline = { id: "C-TILL-OFFLINE", ...SHARED };
    const credit = salePayload(
      "INV-SHARED",
      [{ product_id: "P-COLA", name: "كولا", qty: 2, price: 65 }],
      { payment: "debt" },
      { client: offline, debt_txn: { client_id: offline.id } },
    );
    await till.call("db", { action: "completeSaleFast", payload: credit });

    await plugBackIn(main, till);
    // The next due pull brings the main till's copy of its customers.
    main.clock.now += 61_000;
    till.clock.now = main.clock.now;
    await till.backend.linkTick();
    expect(await outboxRows(till)).toEqual([{ id: "INV-SHARED", status: "sent" }]);
    expect(await accounts(main)).toEqual([{ id: opened.id, balance: 13_000 }]);
    expect(await accounts(till)).toEqual([{ id: opened.id, balance: 13_000 }]);
    const copy = (backend: TestBackend) =>
      backend.query("SELECT client_id FROM invoices WHERE id = 'INV-SHARED'");
    expect(await copy(till)).toEqual([{ client_id: opened.id }]);
    expect(await copy(main)).toEqual([{ client_id: opened.id }]);

    await unplug(main, till);
    const listed = (await till.call("db", { action: "getClients", payload: {} })) as {
      id: string;
      phone: string;
    }[];
    expect(listed.filter((client) => client.phone === SHARED.phone)).toEqual([
      expect.objectContaining({ id: opened.id, name: SHARED.name }),
    ]);
    expect(await accounts(till)).toEqual([{ id: opened.id, balance: 13_000 }]);
  });
});

describe("forgetting the link", () => {
  it("refuses while sales are pending unless forced, then sets the database aside readable and starts empty", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.ownerId, OWNER_PIN);
    await unplug(main, till);
    await sell(till, "INV-KEPT");
    await expect(till.invoke("link.forget", { force: false })).resolves.toEqual({
      ok: false,
      code: "QUEUE_NOT_EMPTY",
      message: "بقيت بيعة واحدة لم تصل إلى الجهاز الرئيسي",
    });

    const forgotten = await till.call("link.forget", { force: true });
    expect(forgotten).toEqual({
      forgotten: true,
      kept: join(till.driver.dataDir, `dafrel-linked-${till.clock.now}.db`),
    });
    const fresh = await till.call("auth.status", {});
    expect(fresh).toMatchObject({ setup_done: false, user: null, users: [], linked: null });
    const config = JSON.parse(
      readFileSync(join(till.driver.dataDir, "device-config.json"), "utf8"),
    );
    expect(config.link).toBeNull();
    await expect(till.invoke("link.forget", {})).resolves.toMatchObject({ code: "FORBIDDEN" });

    // The set-aside file alone, without any companion file, holds the pending sale.
    const copy = join(mkdtempSync(join(tmpdir(), "dafrel-kept-")), "kept.db");
    copyFileSync(forgotten.kept!, copy);
    const reader = startHostDriver();
    try {
      await reader.invoke("db_open", { path: copy });
      await expect(
        reader.invoke("db_all", { sql: "SELECT id, status FROM sync_outbox", params: [] }),
      ).resolves.toEqual([{ id: "INV-KEPT", status: "pending" }]);
      await expect(
        reader.invoke("db_all", { sql: "SELECT id FROM invoices", params: [] }),
      ).resolves.toEqual([{ id: "INV-KEPT" }]);
    } finally {
      await reader.close();
    }
  });
});

describe("a sale whose answer was lost", () => {
  it("is sent again on the next round and posted once on the main till", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    await unplug(main, till);
    await sell(till, "INV-LOST");
    await main.startServing();
    // The main till replays the push and commits; its answer never reaches the till.
    main.fault = async (request) => {
      if (request.path !== "/lan/api/cashier") return null;
      const result = await main.invoke("lan.request", request);
      const changed = result.ok && (result.data as { json: { changed?: boolean } }).json.changed;
      return changed ? { ok: false, code: "INTERNAL", message: "انقطع" } : result;
    };
    await till.backend.linkTick();
    expect(await outboxRows(till)).toEqual([{ id: "INV-LOST", status: "pending" }]);
    expect(await mainInvoice(main, "INV-LOST")).toHaveLength(1);

    main.fault = null;
    await till.backend.linkTick();
    expect(await outboxRows(till)).toEqual([{ id: "INV-LOST", status: "sent" }]);
    const [counts] = await main.query(
      `SELECT (SELECT COUNT(*) FROM invoices WHERE id = 'INV-LOST') AS invoices,
         (SELECT COUNT(*) FROM stock_movements WHERE invoice_id = 'INV-LOST') AS moves,
         (SELECT COUNT(*) FROM audit_log WHERE entity_id = 'INV-LOST') AS audit`,
    );
    expect(counts).toEqual({ invoices: 1, moves: 1, audit: 1 });
  });
});

describe("the link operations", () => {
  it("move the main till's address, contact it at once, and tell the page of each change", async () => {
    const main = await mainWithCatalogue();
    let changes = 0;
    const till = await joinTill(main, "كاشير 2", { onLinkChange: () => changes++ });
    expect(changes).toBeGreaterThan(0);
    await signInOnTill(till, main.cashierId, CASHIER_PIN);
    await expect(till.invoke("link.setAddress", { address: "127.0.0.1:1" })).resolves.toMatchObject(
      { code: "FORBIDDEN" },
    );
    await till.call("auth.logout", {});
    await signInOnTill(till, main.ownerId, OWNER_PIN);
    await expect(till.invoke("link.setAddress", { address: "127.0.0.300" })).resolves.toMatchObject(
      { code: "INVALID_ADDRESS" },
    );

    const before = changes;
    const moved = await till.call("link.setAddress", { address: "127.0.0.1:1" });
    expect(moved).toMatchObject({ host: "127.0.0.1", port: 1 });
    await eventually(async () => expect((await status(till)).online).toBe(false));
    expect(changes).toBeGreaterThan(before);
    const config = JSON.parse(
      readFileSync(join(till.driver.dataDir, "device-config.json"), "utf8"),
    );
    expect(config.link).toMatchObject({ host: "127.0.0.1", port: 1 });

    await till.call("link.setAddress", { address: main.address });
    const synced = await till.call("link.sync", {});
    expect(synced).toMatchObject({ online: true, port: main.port, problem: "" });
  });

  it("refuse the main till's own operations and report the real link in the support report", async () => {
    const { main, till } = await linkedPair();
    await signInOnTill(till, main.ownerId, OWNER_PIN);
    await expect(till.invoke("kitchen.list", {})).resolves.toMatchObject({ code: "LINKED" });
    await expect(till.invoke("lan.pairStart", { role: "cashier" })).resolves.toMatchObject({
      code: "LINKED",
    });
    await expect(till.invoke("lan.config", {})).resolves.toEqual({
      ok: true,
      data: { enabled: false },
    });
    await expect(till.invoke("print.getConfig", {})).resolves.toMatchObject({ ok: true });
    const { report } = await till.call("support.report", {});
    expect(report.link).toEqual({
      role: "cashier",
      online: true,
      queued: 0,
      rejected: 0,
      problem: null,
      away_h: 0,
    });
  });
});

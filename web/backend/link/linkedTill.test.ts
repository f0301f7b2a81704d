// A linked till and its main till as two real backends, each over its own host process and data
// folder; the main till serves its shop network on loopback and the till joins with a real code.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { insertStockedProduct, salePayload, type CartLineInput } from "../../test/postingFixture";
import type { DbHandle } from "../../storage/dbHandle.types";
import { OWNER_PIN, type TestBackend } from "../testing/backendHarness";
import { joinTill, signInOnTill, startServingMain, type ServingMain } from "../testing/linkedTills";
import type { LinkStatus } from "./linkClient";

const cola: CartLineInput = { product_id: "P-COLA", name: "كولا", qty: 2, price: 50 };
const CASHIER_PIN = "5678";
const TILL_2_FIRST = 2 * 10_000_000 + 1001;

async function mainWithCatalogue(setup: Parameters<typeof startServingMain>[0] = {}) {
  const main = await startServingMain(setup);
  const handle = {
    run: (sql: string, params: unknown[] = []) => main.driver.invoke("db_run", { sql, params }),
  } as unknown as DbHandle;
  await insertStockedProduct(handle, {
    id: "P-COLA",
    name: "كولا",
    price_minor: 5000,
    qty_milli: 50_000,
  });
  const cashier = await main.call("auth.addCashier", { name: "رنا", pin: CASHIER_PIN });
  return Object.assign(main, { cashierId: cashier.id });
}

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
    await vi.waitFor(async () =>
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

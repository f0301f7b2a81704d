// A restaurant's evening with a linked till whose clock is wrong, on two real backends over their
// own host processes, each with its own clock: the shop's day, its order numbers, its kitchen,
// its day report and its drawers follow the main till.
import { describe, expect, it } from "vitest";
import { salePayload, type CartLineInput } from "../../test/postingFixture";
import type { KitchenTicket } from "../kitchen/kitchenRows";
import { startTestBackend, type TestBackend } from "../testing/backendHarness";
import { mainWithCashier, type ServingMain, signInOnTill } from "../testing/linkedTills";
import { pairTestTablet, tabletRequest } from "../testing/pairedTablets";
import { eventually } from "../../test/eventually";

const DAY_MS = 86_400_000;
const MINUTE_MS = 60_000;
const CASHIER_PIN = "5678";
// 19:00 local on the main till's clock (the host runs in the test's zone); the day starts at 04:00.
const EVENING = new Date(2026, 2, 1, 19, 0, 0).getTime();
const shawarma: CartLineInput = { product_id: "P-SH", name: "شاورما", qty: 1, price: 15 };

async function restaurant(): Promise<ServingMain & { cashierId: string }> {
  const main = await mainWithCashier(
    { id: "P-SH", name: "شاورما", price_minor: 1500, qty_milli: 100_000 },
    CASHIER_PIN,
    { business_type: "restaurant" },
  );
  main.clock.now = EVENING;
  await main.call("db", { action: "upsertShop", payload: { kitchen_screen: true } });
  return main;
}

/** A new device whose clock reads `tillNow` while the main till's reads EVENING, joined to it. */
async function tillAt(main: ServingMain & { cashierId: string }, tillNow: number) {
  const till = await startTestBackend();
  till.clock.now = tillNow;
  await till.call("link.join", {
    address: main.address,
    code: await main.pairingCode(),
    name: "كاشير 2",
  });
  await signInOnTill(till, main.cashierId, CASHIER_PIN);
  return till;
}

type Sold = { invoice: { created_at: string } };
const sell = (backend: TestBackend, id: string) =>
  backend.call("db", {
    action: "completeSaleFast",
    payload: salePayload(id, [shawarma], { total: 15 }),
  }) as Promise<Sold>;
const ticketKeys = (tickets: KitchenTicket[]) => tickets.map((ticket) => ticket.key).sort();

describe.each([
  ["a day behind", (main: number) => main - DAY_MS],
  ["at 2000-01-01", () => Date.UTC(2000, 0, 1, 0, 0, 0)],
])("a restaurant evening with a linked till %s", (_, tillClock) => {
  it("numbers each order once in the evening, sends every ticket to the kitchen, and counts both tills' sales in the day report and the drawers", async () => {
    const main = await restaurant();
    const till = await tillAt(main, tillClock(main.clock.now));
    const tablet = await pairTestTablet(main, "kitchen");
    const sold: string[] = [];
    for (const n of [1, 2, 3]) {
      await sell(main, `INV-M${n}`);
      const answer = await sell(till, `INV-T${n}`);
      // The receipt tells the sale's time by the shop's clock.
      expect(Math.abs(Date.parse(answer.invoice.created_at) - main.clock.now)).toBeLessThan(
        MINUTE_MS,
      );
      sold.push(`INV-M${n}`, `INV-T${n}`);
      main.clock.now += 10 * MINUTE_MS;
      till.clock.now += 10 * MINUTE_MS;
    }
    await till.backend.linkTick();
    await eventually(
      async () =>
        expect(
          await till.query("SELECT COUNT(*) AS pending FROM sync_outbox WHERE status != 'sent'"),
        ).toEqual([{ pending: 0 }]),
      { timeout: 10_000 },
    );

    const numbers = await main.query<{ id: string; order_no: number }>(
      "SELECT id, json_extract(extra_json, '$.order_no') AS order_no FROM invoices ORDER BY created_at, rowid",
    );
    expect(numbers.map((row) => row.id)).toEqual(sold);
    expect(numbers.map((row) => row.order_no)).toEqual([1, 2, 3, 4, 5, 6]);

    const board = (await main.call("kitchen.list", {})) as KitchenTicket[];
    expect(board.map((ticket) => ticket.key)).toEqual(sold);
    expect(board.map((ticket) => ticket.order_no)).toEqual([1, 2, 3, 4, 5, 6]);
    const tablets = await tabletRequest<KitchenTicket[]>(main, tablet, "GET", "/lan/api/kitchen");
    expect(ticketKeys(tablets)).toEqual([...sold].sort());

    const report = await main.call("db", { action: "getReport", payload: { period: "day" } });
    expect(report).toMatchObject({ invoices: 6, sales: 90 });
    const tillNo = (
      await main.query<{ device_no: number }>(
        "SELECT device_no FROM lan_devices WHERE role = 'cashier'",
      )
    )[0].device_no;
    for (const device_no of [0, tillNo]) {
      const drawer = await main.call("db", { action: "getDrawer", payload: { device_no } });
      expect(drawer).toMatchObject({ since_kind: "today", expected: 45, cash_in: 45 });
    }
  });
});

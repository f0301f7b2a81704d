// Tablets that poll with the mark of their last answer get what changed since, and what they
// keep is the whole list a poll without a mark answers, after every kind of change.
import { beforeAll, describe, expect, it } from "vitest";
import {
  mergeKitchenChanges,
  type KitchenListAnswer,
} from "../../domain/kitchen/kitchenListChanges";
import {
  mergeOpenOrders,
  tableSlots,
  type TableListAnswer,
} from "../../domain/tables/openOrderChanges";
import { salePayload } from "../../test/postingFixture";
import type { KitchenTicket } from "../kitchen/kitchenRows";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTablet, tabletRequest, type TabletRole } from "../testing/pairedTablets";
import type { SentRound } from "../tables/sendTableRound";
import type { TableOrder } from "../tables/tableOrderRecords";

type Shop = TestBackend & { ownerId: string };
let shop: Shop;
const tokens = { waiter: "", kitchen: "" };

const pair = (role: TabletRole) => pairTestTablet(shop, role);
const lan = <T>(role: TabletRole, method: string, path: string, query = "", body?: unknown) =>
  tabletRequest<T>(shop, tokens[role], method, path, query, body);

const act = <T>(action: string, payload: unknown) =>
  shop.call("db", { action, payload } as never) as Promise<T>;
const minutes = (n: number) => (shop.clock.now += n * 60_000);
let requests = 0;
const round = (table_no: number, product_id: string) =>
  lan<SentRound>("waiter", "POST", "/lan/api/table/send", "", {
    table_no,
    lines: [{ product_id, qty: 1 }],
    request_id: `req-poll-${++requests}`,
  });
const openOrder = async (table: number) =>
  (await act<TableOrder[]>("getTableOrders", {})).find((order) => order.table_no === table)!;
const kitchenWhole = () => lan<KitchenTicket[]>("kitchen", "GET", "/lan/api/kitchen");
const tablesWhole = () => lan<unknown[]>("waiter", "GET", "/lan/api/tables");

/** A tablet that keeps its lists from its polls, as the tablets' pages do. */
function pollingTablet() {
  let kitchen = { mark: "", tickets: [] as KitchenTicket[], sent: 0 };
  let tables = { mark: "", open: [] as TableOrder[], sent: 0 };
  return {
    async pollKitchen() {
      const answer = await lan<KitchenListAnswer<KitchenTicket>>(
        "kitchen",
        "GET",
        "/lan/api/kitchen",
        `since=${encodeURIComponent(kitchen.mark)}`,
      );
      kitchen = {
        mark: answer.mark,
        tickets: mergeKitchenChanges(kitchen.tickets, answer),
        sent: answer.full ? -1 : answer.tickets.length,
      };
      return kitchen;
    },
    async pollTables() {
      const answer = await lan<TableListAnswer<TableOrder>>(
        "waiter",
        "GET",
        "/lan/api/tables",
        `since=${encodeURIComponent(tables.mark)}`,
      );
      const open = mergeOpenOrders(tables.open, answer);
      tables = { mark: answer.mark, open, sent: answer.full ? -1 : answer.orders.length };
      return { ...tables, slots: tableSlots(open, answer.table_count) };
    },
  };
}

beforeAll(async () => {
  shop = await startSetUpBackend(
    { business_type: "restaurant", table_count: 4 },
    { forWholeFile: true },
  );
  await act("upsertShop", { lan_enabled: true, kitchen_screen: true });
  for (const [id, name] of [
    ["A", "شاورما"],
    ["B", "كولا"],
  ]) {
    await shop.query(
      "INSERT INTO products (id, name, price_minor, created_at) VALUES (?, ?, 10000, '2026-01-01T00:00:00.000Z')",
      [id, name],
    );
  }
  tokens.waiter = await pair("waiter");
  tokens.kitchen = await pair("kitchen");
});

describe("tablets polling with the mark of their last answer", () => {
  it("keep the whole lists through rounds, sales, marks, amendments, voids, payments and cancels", async () => {
    const eager = pollingTablet();
    const late = pollingTablet();
    let tableOne = "";
    // Each step, then what an eager tablet (polling after every step) is sent: tickets, orders.
    const steps: [string, () => Promise<unknown>, number, number][] = [
      ["nothing yet", async () => undefined, -1, -1],
      ["a round opens table 1", () => round(1, "A"), 1, 1],
      ["a round opens table 2", () => round(2, "B"), 1, 1],
      [
        "a takeaway sale at the desk",
        () =>
          act("completeSaleFast", salePayload("INV-P1", [{ product_id: "A", qty: 1, price: 100 }])),
        1,
        0,
      ],
      [
        "the kitchen marks table 1's round ready",
        async () => {
          tableOne = (await openOrder(1)).id;
          await lan("kitchen", "POST", "/lan/api/kitchen/status", "", {
            key: `${tableOne}:1`,
            status: "ready",
          });
        },
        1,
        0,
      ],
      ["a second round for table 1", () => round(1, "B"), 1, 1],
      [
        "the desk sale is amended",
        () =>
          act("amendInvoice", {
            id: "INV-P1",
            items: [{ product_id: "B", name: "كولا", qty: 3, price: 100 }],
          }),
        1,
        0,
      ],
      [
        "table 1 is paid",
        async () => {
          const order = await openOrder(1);
          await act(
            "completeSaleFast",
            salePayload(
              "INV-T1",
              order.items as never,
              {},
              {
                table_order: { id: order.id, version: order.version },
              },
            ),
          );
        },
        0,
        1,
      ],
      [
        "table 2 is cancelled",
        async () => {
          const order = await openOrder(2);
          await act("cancelTableOrder", { id: order.id, version: order.version });
        },
        1,
        1,
      ],
      [
        "the kitchen sends table 1's round back",
        () =>
          lan("kitchen", "POST", "/lan/api/kitchen/status", "", {
            key: `${tableOne}:1`,
            status: "new",
          }),
        1,
        0,
      ],
      [
        "the kitchen marks it ready again",
        () =>
          lan("kitchen", "POST", "/lan/api/kitchen/status", "", {
            key: `${tableOne}:1`,
            status: "ready",
          }),
        1,
        0,
      ],
      [
        "the amended sale is voided",
        () => act("mutateInvoice", { id: "INV-P1-2", action: "void", upd: { void_reason: "خطأ" } }),
        1,
        0,
      ],
      ["eleven minutes pass: the ready round leaves the list", async () => minutes(11), 0, 0],
      ["new guests at table 1", () => round(1, "A"), 1, 1],
      ["a round for table 3", () => round(3, "A"), 1, 1],
    ];
    const sent: [string, number, number][] = [];
    for (const [index, [name, step, tickets, orders]] of steps.entries()) {
      await step();
      const kitchen = await eager.pollKitchen();
      const tables = await eager.pollTables();
      expect(kitchen.tickets, name).toEqual(await kitchenWhole());
      expect(tables.slots, name).toEqual(await tablesWhole());
      sent.push([name, kitchen.sent, tables.sent]);
      expect(sent.at(-1)).toEqual([name, tickets, orders]);
      // A tablet that polls less often misses nothing either.
      if (index % 3 === 2 || index === steps.length - 1) {
        expect((await late.pollKitchen()).tickets, name).toEqual(await kitchenWhole());
        expect((await late.pollTables()).slots, name).toEqual(await tablesWhole());
      }
    }
    // Left waiting: table 1's second round (paying marks nothing) and the two newest rounds.
    expect((await kitchenWhole()).map((ticket) => ticket.key)).toEqual([
      `${tableOne}:2`,
      expect.stringMatching(/^T[0-9A-F]{12}:1$/),
      expect.stringMatching(/^T[0-9A-F]{12}:1$/),
    ]);
  });

  it.each([
    ["no mark yet", () => ""],
    ["a mark of another log", (mark: string) => `0badc0de.${mark.split(".")[1]}`],
    ["a mark ahead of its log", (mark: string) => `${mark.split(".")[0]}.999999`],
    ["not a mark", () => "%%%"],
  ])("send the whole list for %s", async (_name, markFrom) => {
    await round(4, "A");
    const poll = async <T>(role: "waiter" | "kitchen", path: string) => {
      const { mark } = await lan<{ mark: string }>(role, "GET", path, "since=");
      return lan<T>(role, "GET", path, `since=${encodeURIComponent(markFrom(mark))}`);
    };
    const kitchen = await poll<KitchenListAnswer<KitchenTicket>>("kitchen", "/lan/api/kitchen");
    expect(kitchen.full).toBe(true);
    expect(kitchen.tickets).toEqual(await kitchenWhole());
    const tables = await poll<TableListAnswer<TableOrder>>("waiter", "/lan/api/tables");
    expect(tables).toMatchObject({ full: true, table_count: 4 });
    expect(tables.orders).toEqual(await act<TableOrder[]>("getTableOrders", {}));
  });
});

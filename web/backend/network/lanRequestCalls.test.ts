// Each statement a phone's request sends is a round trip to the host, made while the cashier
// waits behind it on a busy evening: the requests phones make all evening stay at a few.
import { beforeAll, describe, expect, it } from "vitest";
import { recordCalls } from "../../test/recordCalls";
import { startHostDriver } from "../../test/hostDriver";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import { pairTestTablet, tabletRequest, type TabletRole } from "../testing/pairedTablets";
import type { SentRound } from "../tables/sendTableRound";

let shop: TestBackend;
let recorded: ReturnType<typeof recordCalls>;
const tokens = { waiter: "", kitchen: "" };
const marks = { tables: "", kitchen: "" };
let requests = 0;

const lan = <T>(role: TabletRole, method: string, path: string, query = "", body?: unknown) =>
  tabletRequest<T>(shop, tokens[role], method, path, query, body);

const round = (table_no: number) =>
  lan<SentRound>("waiter", "POST", "/lan/api/table/send", "", {
    table_no,
    lines: [{ product_id: "A", qty: 1 }],
    request_id: `req-calls-${++requests}`,
  });
const pollTables = async () =>
  (marks.tables = (
    await lan<{ mark: string }>("waiter", "GET", "/lan/api/tables", `since=${marks.tables}`)
  ).mark);
const pollKitchen = async () =>
  (marks.kitchen = (
    await lan<{ mark: string }>("kitchen", "GET", "/lan/api/kitchen", `since=${marks.kitchen}`)
  ).mark);

/** The database statements the work sent to the host. */
async function statementsOf(work: () => Promise<unknown>): Promise<string[]> {
  recorded.calls.length = 0;
  await work();
  return recorded.calls
    .filter((call) => call.cmd.startsWith("db_"))
    .map((call) => String(call.args.sql));
}

beforeAll(async () => {
  const driver = startHostDriver();
  recorded = recordCalls(driver.invoke);
  // No idle work of the backend's own between the requests counted.
  shop = await startSetUpBackend(
    { business_type: "restaurant", table_count: 6 },
    {
      driver: { ...driver, invoke: recorded.invoke },
      forWholeFile: true,
      followLists: false,
      idleLedgerFold: false,
      idleCheckpoints: false,
    },
  );
  await shop.call("db", {
    action: "upsertShop",
    payload: { lan_enabled: true, kitchen_screen: true },
  });
  await shop.query(
    "INSERT INTO products (id, name, price_minor, created_at) VALUES ('A', 'شاورما', 10000, '2026-01-01T00:00:00.000Z')",
  );
  tokens.waiter = await pairTestTablet(shop, "waiter");
  tokens.kitchen = await pairTestTablet(shop, "kitchen");
  await round(1);
  await pollTables();
  await pollKitchen();
});

describe("the statements of a phone's request", () => {
  it.each([
    { request: "a tables poll with nothing changed", send: pollTables, most: 2 },
    { request: "a kitchen poll with nothing changed", send: pollKitchen, most: 2 },
    { request: "the waiter's menu", send: () => lan("waiter", "GET", "/lan/api/menu"), most: 2 },
    // BEGIN, COMMIT and the round's own writes are most of these.
    { request: "a round to a table already open", send: () => round(1), most: 9 },
    { request: "a round opening a table", send: () => round(2), most: 10 },
    { request: "a tables poll after the rounds", send: pollTables, most: 3 },
    { request: "a kitchen poll after the rounds", send: pollKitchen, most: 3 },
  ])("$request sends at most $most statements", async ({ send, most }) => {
    expect((await statementsOf(send)).length).toBeLessThanOrEqual(most);
  });

  it("a ticket marked ready sends two, and the kitchen's next poll carries it", async () => {
    const tickets = await lan<{ key: string }[]>("kitchen", "GET", "/lan/api/kitchen");
    const key = tickets[0].key;
    const statements = await statementsOf(() =>
      lan("kitchen", "POST", "/lan/api/kitchen/status", "", { key, status: "ready" }),
    );
    expect(statements.length).toBeLessThanOrEqual(2);
    const before = marks.kitchen;
    const changed = await lan<{ tickets: { key: string; status: string }[] }>(
      "kitchen",
      "GET",
      "/lan/api/kitchen",
      `since=${before}`,
    );
    expect(changed.tickets.map(({ key, status }) => ({ key, status }))).toEqual([
      { key, status: "ready" },
    ]);
  });
});

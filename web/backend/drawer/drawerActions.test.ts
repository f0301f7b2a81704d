import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct, salePayload } from "../../test/postingFixture";
import { refusalOf } from "../../test/refusal";
import { insertClientRow, insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import type { ActionContext } from "../actions/actionContext";
import { runAction } from "../actions/runAction";
import type { SentRound } from "../tables/sendTableRound";
import type { DrawerAnswer, DrawerCountRecord } from "./drawerActions";

/** An instant written as local wall-clock time, "YYYY-MM-DD HH:MM", in the zone under test. */
function local(text: string): string {
  const [day, time] = text.split(" ");
  const [y, m, d] = day.split("-").map(Number);
  const [hh, mm] = time.split(":").map(Number);
  return new Date(y, m - 1, d, hh, mm).toISOString();
}

// Business days start at 04:00 local time on both sides, the page's and SQLite's; one zone
// without clock changes, one with them.
describe.each(["Asia/Damascus", "Europe/Berlin"])("the cash drawer in %s", (zone) => {
  const driver = useHostDriver({ env: { TZ: zone } });
  let savedZone: string | undefined;
  beforeAll(() => {
    savedZone = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });

  let db: DbHandle;
  let clock: string;
  const act = <T>(action: string, payload: unknown = {}, context: Partial<ActionContext> = {}) =>
    runAction(db, action, payload, { user_id: "U1", now: () => clock, ...context }) as Promise<T>;
  const drawer = (device_no = 0) => act<DrawerAnswer>("getDrawer", { device_no });
  const count = (counted: number, float_left: number, device_no = 0, holder_id = "U1") =>
    act<{ expected: number; difference: number }>("countDrawer", {
      counted,
      float_left,
      holder_id,
      note: "",
      device_no,
    });

  /** A sale of one made-to-order item at `price` pounds, timed `at`, posted at the clock's time. */
  function sell(
    id: string,
    price: number,
    options: {
      at?: string;
      payment?: string;
      invoice?: Record<string, unknown>;
      context?: Partial<ActionContext>;
    } = {},
  ) {
    return act(
      "completeSaleFast",
      salePayload(id, [{ product_id: "M", name: "فطيرة", qty: 1, price }], {
        payment: options.payment ?? "cash",
        created_at: options.at ?? clock,
        ...options.invoice,
      }),
      options.context,
    );
  }

  /** A linked till's sale as the main till replays it: the till's time, number and user. */
  const replay = (id: string, price: number, at: string, number: number, device_no?: number) =>
    sell(id, price, {
      at,
      invoice: { number },
      context: { replay: true, now: () => at, ...(device_no ? { device_no } : {}) },
    });

  beforeEach(async () => {
    db = await openMigratedDatabase(driver);
    clock = "2026-03-10T09:00:00.000Z";
    await insertUser(db, "U1", "سامر");
    await insertUser(db, "U2", "ريم");
    await insertClientRow(db, "CL1", "أبو علي");
    await insertStockedProduct(db, {
      id: "M",
      name: "فطيرة",
      price_minor: 10_000,
      track_stock: false,
    });
  });

  describe("the expected cash", () => {
    it.each([
      ["an ordinary day", "2026-03-10", "2026-03-09"],
      ["the day after the spring clock change", "2026-03-29", "2026-03-28"],
    ])(
      "starts a till never counted at the business day's start with no float, on %s",
      async (_label, day, before) => {
        clock = local(`${before} 13:00`);
        await sell("YESTERDAY", 500);
        clock = local(`${day} 03:30`); // still the day before's business day
        await sell("LATE", 300);
        clock = local(`${day} 11:00`);
        await sell("TODAY", 100);
        clock = local(`${day} 12:00`);
        expect(await drawer()).toMatchObject({
          since: local(`${day} 04:00`),
          since_kind: "today",
          float: 0,
          cash_in: 100,
          cash_out: 0,
          expected: 100,
          last_float_left: 0,
          by_user: [
            {
              user_id: "U1",
              name: "سامر",
              sales: 100,
              debt_payments: 0,
              amends: 0,
              refunds: 0,
              net: 100,
            },
          ],
        });
      },
    );

    it("starts after yesterday evening's count from its float, with yesterday's late sales", async () => {
      clock = local("2026-03-09 18:00");
      await sell("DAY", 400);
      clock = local("2026-03-09 20:00");
      expect(await count(450, 50)).toMatchObject({ expected: 400, difference: 50 });
      clock = local("2026-03-09 23:00");
      await sell("EVENING", 70);
      clock = local("2026-03-10 11:00");
      await sell("MORNING", 30);
      clock = local("2026-03-10 12:00");
      expect(await drawer()).toMatchObject({
        since: local("2026-03-09 20:00"),
        since_kind: "count",
        float: 50,
        cash_in: 100,
        expected: 150,
        last_float_left: 50,
      });
    });

    it("expects exactly the float left when two counts follow each other", async () => {
      await sell("S", 250);
      expect(await count(250, 40)).toMatchObject({ expected: 250, difference: 0 });
      clock = "2026-03-10T09:05:00.000Z";
      expect(await count(40, 40)).toMatchObject({ expected: 40, difference: 0 });
    });

    it("keeps a linked till's cash sale to that till and card sales out of every drawer", async () => {
      await replay("TILL3", 120, "2026-03-10T08:00:00.000Z", 30_001_001);
      await sell("CARD", 900, { payment: "card" });
      expect(await drawer(3)).toMatchObject({ expected: 120, by_user: [{ sales: 120 }] });
      expect(await drawer(0)).toMatchObject({ expected: 0, by_user: [] });
    });

    it("takes a void off at its time, after earlier returns, from the user who voided", async () => {
      await act(
        "completeSaleFast",
        salePayload("V", [{ product_id: "M", name: "فطيرة", qty: 2, price: 100 }], {
          created_at: clock,
        }),
      );
      const [line] = await db.all<{ id: string }>(
        "SELECT id FROM invoice_lines WHERE invoice_id = 'V'",
      );
      clock = "2026-03-10T09:10:00.000Z";
      await act("returnLine", { invoice_id: "V", line_id: line.id, qty: 1, reason: "تالف" });
      clock = "2026-03-10T09:20:00.000Z";
      await act(
        "mutateInvoice",
        { id: "V", action: "void", upd: { void_reason: "خطأ" } },
        { user_id: "U2" },
      );
      const state = await drawer();
      expect(state).toMatchObject({ cash_in: 200, cash_out: 200, expected: 0 });
      expect(state.by_user).toEqual([
        {
          user_id: "U1",
          name: "سامر",
          sales: 200,
          debt_payments: 0,
          amends: 0,
          refunds: -100,
          net: 100,
        },
        {
          user_id: "U2",
          name: "ريم",
          sales: 0,
          debt_payments: 0,
          amends: 0,
          refunds: -100,
          net: -100,
        },
      ]);
    });

    it("counts an amendment's difference once, on the till that made it", async () => {
      await sell("A", 10_000);
      await sell("B", 10_000);
      const amend = (id: string, context: Partial<ActionContext> = {}) =>
        act(
          "amendInvoice",
          { id, items: [{ product_id: "M", name: "فطيرة", qty: 1, price: 8000 }] },
          context,
        );
      await amend("A");
      await amend("B", { device_no: 3 });
      expect(await drawer(0)).toMatchObject({
        cash_in: 20_000,
        cash_out: 2_000,
        expected: 18_000,
        by_user: [{ sales: 20_000, amends: -2_000 }],
      });
      expect(await drawer(3)).toMatchObject({ expected: -2_000, by_user: [{ amends: -2_000 }] });
    });

    it("adds a debt payment to the main till whoever records it", async () => {
      await act(
        "insertDebtTxn",
        { client_id: "CL1", type: "payment", amount: 5000 },
        { user_id: "U2" },
      );
      expect(await drawer(0)).toMatchObject({
        expected: 5000,
        by_user: [{ user_id: "U2", debt_payments: 5000 }],
      });
      expect(await drawer(3)).toMatchObject({ expected: 0 });
    });
  });

  describe("linked tills' cash, each movement in one stretch", () => {
    it("counts a sale replayed after its till was counted, though timed before the count, in the next stretch once", async () => {
      await replay("FIRST", 100, "2026-03-10T08:00:00.000Z", 30_001_001, 3);
      expect(await count(100, 0, 3)).toMatchObject({ expected: 100, difference: 0 });
      clock = "2026-03-10T10:00:00.000Z";
      // Sold on till 3 at 08:30 while it was out of reach; it arrives after the 09:00 count.
      await replay("QUEUED", 60, "2026-03-10T08:30:00.000Z", 30_001_002, 3);
      expect(await drawer(3)).toMatchObject({
        since: clock.replace("10:00", "09:00"),
        expected: 60,
      });
      expect(await count(60, 0, 3)).toMatchObject({ expected: 60, difference: 0 });
      clock = "2026-03-10T11:00:00.000Z";
      expect(await drawer(3)).toMatchObject({ expected: 0, by_user: [] });
      expect(await drawer(0)).toMatchObject({ expected: 0 });
    });

    it("counts a table paid on till 3 for till 3 only, though its number is the main till's", async () => {
      await act("upsertShop", {
        business_type: "restaurant",
        kind_chosen: true,
        table_count: 5,
        kitchen_screen: false,
      });
      const { order } = await act<SentRound>("sendTableOrder", {
        table_no: 2,
        lines: [{ product_id: "M", qty: 1 }],
        request_id: "req-drawer-1",
      });
      await act(
        "completeSaleFast",
        salePayload(
          "INV-T",
          order!.items as never,
          {},
          { table_order: { id: order!.id, version: 1 } },
        ),
        { device_no: 3 },
      );
      const [{ number }] = await db.all<{ number: number }>("SELECT number FROM invoices");
      expect(number).toBeLessThan(10_000_000);
      expect(await drawer(3)).toMatchObject({ expected: 100 });
      expect(await drawer(0)).toMatchObject({ expected: 0 });
    });
  });

  describe("counting the drawer", () => {
    it("records the count with its stretch and audit row, and lists it with names and the amount taken", async () => {
      await sell("S", 300);
      clock = "2026-03-10T10:00:00.000Z";
      expect(
        await act("countDrawer", {
          counted: 290.5,
          float_left: 50,
          holder_id: "U2",
          note: "  وردية  ",
          device_no: 0,
        }),
      ).toEqual({
        expected: 300,
        counted: 290.5,
        difference: -9.5,
        float_left: 50,
        holder_name: "ريم",
      });
      const [audit] = await db.all<{ detail_json: string; entity_id: string }>(
        "SELECT entity_id, detail_json FROM audit_log WHERE action = 'drawer_count'",
      );
      expect(audit.entity_id).toBe("U2");
      expect(JSON.parse(audit.detail_json)).toMatchObject({
        amount_minor: 29050,
        expected_minor: 30000,
        difference_minor: -950,
        float_left_minor: 5000,
        reason: "عجز 9.5",
      });
      expect(await act<DrawerCountRecord[]>("getDrawerCounts", {})).toEqual([
        {
          id: 1,
          device_no: 0,
          holder_name: "ريم",
          by_name: "سامر",
          since: local("2026-03-10 04:00"),
          until: clock,
          float: 0,
          cash_in: 300,
          cash_out: 0,
          expected: 300,
          counted: 290.5,
          difference: -9.5,
          float_left: 50,
          taken: 240.5,
          note: "وردية",
        },
      ]);
    });

    it("accepts an empty drawer counted as 0 with 0 left", async () => {
      expect(await count(0, 0)).toMatchObject({ expected: 0, difference: 0 });
    });

    it.each<[string, Record<string, unknown>, { code: string; message: string }]>([
      [
        "a float above the count",
        { counted: 100, float_left: 150 },
        { code: "INVALID_AMOUNT", message: "لا يمكن أن تترك في الصندوق أكثر مما عددت فيه" },
      ],
      [
        "a negative count",
        { counted: -1, float_left: 0 },
        { code: "INVALID_AMOUNT", message: "اكتب ما عددته في الصندوق" },
      ],
      [
        "no count",
        { float_left: 0 },
        { code: "INVALID_AMOUNT", message: "اكتب ما عددته في الصندوق" },
      ],
      [
        "a mistyped float",
        { counted: 10, float_left: "x" },
        { code: "INVALID_AMOUNT", message: "الفكّة المتروكة غير صحيحة" },
      ],
      [
        "an unknown holder",
        { counted: 10, float_left: 0, holder_id: "NOBODY" },
        { code: "USER_NOT_FOUND", message: "اختر من يسلّم الصندوق" },
      ],
    ])("refuses %s and writes nothing", async (_label, payload, expected) => {
      expect(await refusalOf(act("countDrawer", { holder_id: "U1", ...payload }))).toEqual(
        expected,
      );
      expect(await db.all("SELECT id FROM drawer_counts")).toEqual([]);
      expect(await db.all("SELECT id FROM audit_log WHERE action = 'drawer_count'")).toEqual([]);
    });

    it.each<[unknown, number]>([
      [undefined, 20],
      [0, 20],
      [2.7, 2],
      [-5, 1],
      [500, 200],
    ])("lists at most the limit %j of counts as %i, newest first", async (limit, shown) => {
      await db.run(
        `WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 205)
       INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor,
         expected_minor, counted_minor, float_left_minor, created_by, created_at)
       SELECT 'U1', '', '', 0, 0, 0, 0, k, 0, 'U1', '' FROM n`,
      );
      const listed = await act<DrawerCountRecord[]>("getDrawerCounts", { limit });
      expect(listed).toHaveLength(shown);
      expect(listed[0].id).toBe(205);
    });

    it("lists the linked tills and the active users, the owner first", async () => {
      await db.run("UPDATE users SET role = 'owner' WHERE id = 'U2'");
      await insertUser(db, "U3", "باسل");
      await db.run("UPDATE users SET active = 0 WHERE id = 'U3'");
      await db.run(
        `INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no, revoked_at) VALUES
       ('D4', 'الكاشير 2', 'cashier', 'h4', ?, 4, NULL), ('D3', 'الكاشير 1', 'cashier', 'h3', ?, 3, NULL),
       ('D5', 'قديم', 'cashier', 'h5', ?, 5, ?), ('W', 'ويتر', 'waiter', 'hw', ?, NULL, NULL)`,
        [clock, clock, clock, clock, clock],
      );
      const state = await drawer();
      expect(state.devices).toEqual([
        { device_no: 3, name: "الكاشير 1" },
        { device_no: 4, name: "الكاشير 2" },
      ]);
      expect(state.users).toEqual([
        { id: "U2", name: "ريم", role: "owner" },
        { id: "U1", name: "سامر", role: "cashier" },
      ]);
    });
  });
});

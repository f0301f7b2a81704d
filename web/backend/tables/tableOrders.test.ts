import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { insertStockedProduct, saleRowCounts, salePayload } from "../../test/postingFixture";
import { refusalOf } from "../../test/refusal";
import { insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { runAction } from "../actions/runAction";
import type { CompletedSale } from "../sales/completeSale";
import { sendTableRound, type SentRound } from "./sendTableRound";
import { getTableOrder, type TableOrder } from "./tableOrderRecords";
import { listTables, waiterMenu } from "./waiterMenu";

const driver = useHostDriver();
let db: DbHandle;
let now: string;

const act = <T>(action: string, payload: unknown = {}, user = "U1") =>
  runAction(db, action, payload, { user_id: user, now: () => now }) as Promise<T>;
const send = (table_no: unknown, lines: unknown[], request_id: string) =>
  act<SentRound>("sendTableOrder", { table_no, lines, request_id });
const rows = <T = Record<string, unknown>>(sql: string, params: unknown[] = []) =>
  db.all(sql, params as never[]) as Promise<T[]>;

const refusal = (work: Promise<unknown>) => refusalOf(work);

const shop = (settings: Record<string, unknown>) =>
  act(
    "upsertShop",
    {
      business_type: "restaurant",
      kind_chosen: true,
      table_count: 5,
      kitchen_screen: false,
      ...settings,
    },
    "OWNER",
  );

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  now = "2026-03-01T18:00:00.000Z";
  await insertUser(db, "U1", "سامر");
  await shop({ product_categories: ["مشروبات", "وجبات", "حلويات"] });
  await insertStockedProduct(db, {
    id: "P1",
    code: "101",
    name: "شاورما",
    price_minor: 60_010,
    cost_minor: 30_000,
    category: "وجبات",
    extra: {
      modifiers: [
        { id: "M1", name: "جبنة", price: 0.1 },
        { id: "M2", name: "حار", price: 0.2 },
      ],
    },
  });
  await insertStockedProduct(db, {
    id: "P2",
    name: "جبن مشلل",
    price_minor: 250_000,
    unit: "كيلو",
    category: "مقبلات",
  });
  await insertStockedProduct(db, {
    id: "P3",
    name: "كولا",
    price_minor: 5_000,
    category: "مشروبات",
  });
  await insertStockedProduct(db, {
    id: "RAW",
    name: "طحين",
    price_minor: 1_000,
    extra: { raw_material: true },
  });
  await insertStockedProduct(db, { id: "OLD", name: "قديم", price_minor: 1_000, archived: true });
});

const withCheese = { product_id: "P1", qty: 2, modifier_ids: ["M1", "M2"] };

describe("sending rounds", () => {
  it("opens the table's order on the first round and merges later rounds into it", async () => {
    const first = await send(3, [withCheese, { product_id: "P3", qty: 1 }], "req-0001");
    expect(first).toMatchObject({ round: 1, duplicate: false });
    expect(first.order).toMatchObject({
      table_no: 3,
      status: "open",
      order_no: 1,
      rounds: 1,
      version: 1,
      device_id: null,
      invoice_id: null,
    });
    expect(first.order?.id).toMatch(/^T[0-9A-F]{12}$/);

    now = "2026-03-01T18:10:00.000Z";
    const second = await send(
      3,
      [
        { product_id: "P1", qty: 1, modifier_ids: ["M2", "M1"] },
        { product_id: "P2", qty: 0.25 },
      ],
      "req-0002",
    );
    expect(second.order).toMatchObject({
      id: first.order?.id,
      rounds: 2,
      version: 2,
      updated_at: now,
      created_at: "2026-03-01T18:00:00.000Z",
    });
    expect(second.order?.items).toMatchObject([
      { product_id: "P1", qty: 3, price: 600.4 },
      { product_id: "P3", qty: 1, price: 50 },
      { product_id: "P2", qty: 0.25, unit: "كيلو" },
    ]);
    // 3 × 600.40 + 50 + 0.25 × 2,500 = 2,476.20, with no float noise.
    expect(second.order?.total).toBe(2476.2);
    expect(
      await rows(
        "SELECT action, entity, entity_id, user_id, detail_json FROM audit_log WHERE action = 'table_round' ORDER BY id",
      ),
    ).toEqual([
      {
        action: "table_round",
        entity: "table_order",
        entity_id: first.order?.id,
        user_id: "U1",
        detail_json: '{"table_no":3,"round":1,"lines":2}',
      },
      {
        action: "table_round",
        entity: "table_order",
        entity_id: first.order?.id,
        user_id: "U1",
        detail_json: '{"table_no":3,"round":2,"lines":2}',
      },
    ]);
  });

  it("charges a round sent after a price change at the new price, on a table that already has the dish", async () => {
    const kept = await send(1, [{ product_id: "P3", qty: 2 }], "price-0001");
    await act("updateProduct", { id: "P3", upd: { sell: 40 } }, "OWNER");
    const repriced = await send(1, [{ product_id: "P3", qty: 1 }], "price-0002");
    const same = await send(1, [{ product_id: "P3", qty: 3 }], "price-0003");
    expect(same.order?.id).toBe(kept.order?.id);
    expect(repriced.order?.items).toMatchObject([
      { product_id: "P3", qty: 2, price: 50 },
      { product_id: "P3", qty: 1, price: 40 },
    ]);
    expect(same.order?.items).toMatchObject([
      { product_id: "P3", qty: 2, price: 50 },
      { product_id: "P3", qty: 4, price: 40 },
    ]);
    expect(same.order?.total).toBe(260);
  });

  it("answers a repeated request id with the earlier result and counts its lines once", async () => {
    const first = await send(1, [withCheese], "tablet-retry-1");
    const again = await send(1, [withCheese], "tablet-retry-1");
    expect(again).toEqual({ ...first, duplicate: true });
    expect(again.order?.items).toMatchObject([{ qty: 2 }]);
    expect(await rows("SELECT request_id, round FROM table_order_requests")).toEqual([
      { request_id: "tablet-retry-1", round: 1 },
    ]);
  });

  it("keeps one open order per table, and a paid table gets a new order with the next daily number", async () => {
    const one = await send(1, [withCheese], "req-t1-a");
    const two = await send(2, [{ product_id: "P3", qty: 2 }], "req-t2-a");
    expect(
      (await act<TableOrder[]>("getTableOrders")).map((order) => [order.table_no, order.order_no]),
    ).toEqual([
      [1, 1],
      [2, 2],
    ]);

    await act(
      "completeSaleFast",
      salePayload(
        "INV-P1",
        one.order!.items as never,
        {},
        { table_order: { id: one.order!.id, version: 1 } },
      ),
    );
    const next = await send(1, [{ product_id: "P3", qty: 1 }], "req-t1-b");
    expect(next.order).toMatchObject({ table_no: 1, order_no: 3, rounds: 1 });
    expect(next.order?.id).not.toBe(one.order?.id);
    expect(two.order?.id).not.toBe(one.order?.id);
  });

  it("records the waiter device that opened the order and sent the round", async () => {
    const sent = await sendTableRound(db, {
      table_no: 4,
      lines: [withCheese],
      request_id: "device-round-1",
      device_id: "DEV7",
      now,
    });
    expect(sent.order?.device_id).toBe("DEV7");
    expect(await rows("SELECT user_id FROM audit_log WHERE action = 'table_round'")).toEqual([
      { user_id: "device:DEV7" },
    ]);
  });

  it("takes a waiter's round only onto the order it was tapped for", async () => {
    const round = (request_id: string, table_order: unknown) =>
      sendTableRound(db, {
        table_no: 2,
        lines: [{ product_id: "P3", qty: 1 }],
        request_id,
        table_order,
        device_id: "DEV7",
        now,
      });
    const first = await round("tapped-free-1", null);
    const tappedFor = { id: first.order!.id, version: first.order!.version };
    expect((await round("tapped-same-1", tappedFor)).order).toMatchObject({ rounds: 2 });
    // Tapped while the table looked free, but another round opened an order meanwhile.
    expect(await refusal(round("tapped-free-2", null))).toEqual({
      code: "TABLE_CHANGED",
      message: "فُتح طلب لطاولة 2 بعد أن أُضيفت هذه الأصناف",
    });

    await act(
      "completeSaleFast",
      salePayload(
        "INV-T2",
        (await round("tapped-same-2", tappedFor)).order!.items as never,
        {},
        {
          table_order: { id: tappedFor.id, version: 3 },
        },
      ),
    );
    const closed = { code: "TABLE_CLOSED", message: "هذه الطاولة دُفعت أو أُلغيت" };
    // Paid: the old guests' round opens nothing; with new guests seated it does not join theirs.
    expect(await refusal(round("tapped-paid-1", tappedFor))).toEqual(closed);
    expect(await rows("SELECT id FROM table_orders WHERE status = 'open'")).toEqual([]);
    const next = await round("new-guests-1", null);
    expect(await refusal(round("tapped-paid-1", tappedFor))).toEqual(closed);
    expect((await getTableOrder(db, next.order!.id))?.rounds).toBe(1);
    // A round the till took before answers as it did, whatever the table holds now.
    expect(await round("tapped-same-1", tappedFor)).toMatchObject({ duplicate: true, round: 2 });
    // The cash desk's own rounds name no order and join the open one.
    expect((await send(2, [withCheese], "desk-round-1")).order?.id).toBe(next.order!.id);
  });

  it.each<[string, unknown, unknown[], string, string, string]>([
    ["a short request id", 1, [withCheese], "abc", "INVALID", "معرّف الإرسال غير صالح"],
    ["table 0", 0, [withCheese], "req-bad-1", "INVALID", "رقم الطاولة غير صحيح"],
    ["a table past the count", 6, [withCheese], "req-bad-2", "INVALID", "رقم الطاولة غير صحيح"],
    ["half a table", 1.5, [withCheese], "req-bad-3", "INVALID", "رقم الطاولة غير صحيح"],
    [
      "a table number that is not one",
      "x1",
      [withCheese],
      "req-bad-3b",
      "INVALID",
      "رقم الطاولة غير صحيح",
    ],
    ["no lines", 1, [], "req-bad-4", "EMPTY_ORDER", "لا أصناف في الطلب"],
    [
      "a raw material",
      1,
      [{ product_id: "RAW", qty: 1 }],
      "req-bad-5",
      "PRODUCT_NOT_FOUND",
      "صنف غير موجود في القائمة. حدّث القائمة",
    ],
    [
      "an archived product",
      1,
      [{ product_id: "OLD", qty: 1 }],
      "req-bad-6",
      "PRODUCT_NOT_FOUND",
      "صنف غير موجود في القائمة. حدّث القائمة",
    ],
    [
      "a good line then a bad quantity",
      1,
      [withCheese, { product_id: "P3", qty: 1.5 }],
      "req-bad-7",
      "INVALID",
      "كمية غير صحيحة: كولا",
    ],
  ])(
    "refuses %s and leaves no trace, so the id may be sent again",
    async (_case, table, lines, requestId, code, message) => {
      expect(await refusal(send(table, lines, requestId))).toEqual({ code, message });
      expect(
        await rows(
          "SELECT COUNT(*) AS n FROM table_orders UNION ALL SELECT COUNT(*) FROM table_order_requests UNION ALL SELECT COUNT(*) FROM audit_log WHERE action = 'table_round'",
        ),
      ).toEqual([{ n: 0 }, { n: 0 }, { n: 0 }]);
      if (requestId.length >= 8)
        expect((await send(1, [withCheese], requestId)).duplicate).toBe(false);
    },
  );

  it("refuses every table while the shop has no tables", async () => {
    await shop({ table_count: 0 });
    expect(await refusal(send(1, [withCheese], "req-none-1"))).toEqual({
      code: "INVALID",
      message: "رقم الطاولة غير صحيح",
    });
  });
});

describe("kitchen tickets of rounds", () => {
  it("makes one ticket per round with only that round's lines when the kitchen screen is on", async () => {
    await shop({ kitchen_screen: true });
    const first = await send(2, [withCheese], "req-k-0001");
    await send(
      2,
      [
        { product_id: "P3", qty: 2 },
        { product_id: "P1", qty: 1, note: "بلا ثوم" },
      ],
      "req-k-0002",
    );
    await send(2, [{ product_id: "P3", qty: 2 }], "req-k-0002");
    const id = first.order!.id;
    expect(
      await rows(
        "SELECT order_key, invoice_id, order_no, order_type, table_no, round, items_json FROM kitchen_tickets ORDER BY rowid",
      ),
    ).toEqual([
      {
        order_key: `${id}:1`,
        invoice_id: id,
        order_no: 1,
        order_type: "dine_in",
        table_no: 2,
        round: 1,
        items_json: JSON.stringify([
          { name: "شاورما", qty: 2, unit: "قطعة", modifiers: ["جبنة", "حار"] },
        ]),
      },
      {
        order_key: `${id}:2`,
        invoice_id: id,
        order_no: 1,
        order_type: "dine_in",
        table_no: 2,
        round: 2,
        items_json: JSON.stringify([
          { name: "كولا", qty: 2, unit: "قطعة", modifiers: [] },
          { name: "شاورما", qty: 1, unit: "قطعة", modifiers: [], note: "بلا ثوم" },
        ]),
      },
    ]);
  });

  it("makes none when the kitchen screen is off", async () => {
    await send(2, [withCheese], "req-k-0003");
    expect(await rows("SELECT * FROM kitchen_tickets")).toEqual([]);
  });
});

describe("paying a table order", () => {
  async function openOrder(): Promise<TableOrder> {
    await shop({ kitchen_screen: true });
    await send(5, [withCheese], "req-pay-01");
    return (await send(5, [{ product_id: "P3", qty: 1 }], "req-pay-02")).order!;
  }
  const payment = (order: TableOrder, id: string, version: unknown) =>
    salePayload(
      id,
      order.items as never,
      { order_type: "takeaway" },
      { table_order: { id: order.id, version } },
    );

  it("refuses the version seen before a later round, then pays the current one", async () => {
    const order = await openOrder();
    const before = await saleRowCounts(db);
    expect(await refusal(act("completeSaleFast", payment(order, "INV-T1", 1)))).toEqual({
      code: "TABLE_CHANGED",
      message: "أرسل الويتر طلبًا جديدًا لطاولة 5. افتحها من جديد وراجعها ثم ادفع",
    });
    expect(await saleRowCounts(db)).toEqual(before);

    const paid = await act<CompletedSale>("completeSaleFast", payment(order, "INV-T1", 2));
    expect(paid.invoice).toMatchObject({
      order_no: 1,
      order_type: "dine_in",
      table_no: 5,
      table_order_id: order.id,
      total: order.total,
    });
    expect(await rows("SELECT status, invoice_id, version FROM table_orders")).toEqual([
      { status: "paid", invoice_id: "INV-T1", version: 3 },
    ]);
    // The rounds made the tickets; the sale makes none.
    expect(await rows("SELECT order_key FROM kitchen_tickets ORDER BY rowid")).toEqual([
      { order_key: `${order.id}:1` },
      { order_key: `${order.id}:2` },
    ]);

    const resent = await act<CompletedSale>("completeSaleFast", payment(order, "INV-T1", 2));
    expect(resent.duplicate).toBe(true);
    expect(await refusal(act("completeSaleFast", payment(order, "INV-T2", 3)))).toEqual({
      code: "TABLE_CLOSED",
      message: "هذه الطاولة دُفعت أو أُلغيت",
    });
  });

  it.each([
    ["the version seen before a later round", 1],
    ["no version", undefined],
  ])("refuses to cancel with %s and keeps the order and its tickets", async (_label, version) => {
    const order = await openOrder();
    expect(await refusal(act("cancelTableOrder", { id: order.id, version }, "OWNER"))).toEqual({
      code: "TABLE_CHANGED",
      message: "أرسل الويتر طلبًا جديدًا لطاولة 5. افتحها من جديد وراجعها ثم ألغِها",
    });
    expect(await rows("SELECT status, version FROM table_orders")).toEqual([
      { status: "open", version: 2 },
    ]);
    expect(await rows("SELECT DISTINCT status FROM kitchen_tickets")).toEqual([{ status: "new" }]);
    expect(await rows("SELECT id FROM audit_log WHERE action = 'table_cancel'")).toEqual([]);
  });

  it("cancels an open order with the tickets of all its rounds, and refuses to cancel it twice", async () => {
    const order = await openOrder();
    const cancel = { id: order.id, version: order.version };
    expect(await act("cancelTableOrder", cancel, "OWNER")).toEqual({
      id: order.id,
      table_no: 5,
    });
    expect(await rows("SELECT status, version FROM table_orders")).toEqual([
      { status: "cancelled", version: 3 },
    ]);
    expect(await rows("SELECT DISTINCT status FROM kitchen_tickets")).toEqual([
      { status: "cancelled" },
    ]);
    expect(
      await rows("SELECT user_id, detail_json FROM audit_log WHERE action = 'table_cancel'"),
    ).toEqual([
      {
        user_id: "OWNER",
        detail_json: JSON.stringify({ table_no: 5, order_no: 1, total: order.total, rounds: 2 }),
      },
    ]);
    expect(await refusal(act("cancelTableOrder", cancel, "OWNER"))).toEqual({
      code: "TABLE_CLOSED",
      message: "هذه الطاولة دُفعت أو أُلغيت",
    });
  });
});

describe("what waiters are served", () => {
  it("lists orderable products with their extras, categories in the shop's order first", async () => {
    const menu = await waiterMenu(db);
    expect(menu.shop).toEqual({ name: "Dafrel", table_count: 5 });
    expect(menu.categories).toEqual(["مشروبات", "وجبات", "مقبلات"]);
    expect(menu.products.map((product) => [product.id, product.unit, product.price])).toEqual([
      ["P1", "قطعة", 600.1],
      ["P2", "كيلو", 2500],
      ["P3", "قطعة", 50],
    ]);
    expect(menu.products[0].modifiers).toEqual([
      { id: "M1", name: "جبنة", price: 0.1 },
      { id: "M2", name: "حار", price: 0.2 },
    ]);
  });

  it("lists every table with its open order", async () => {
    const sent = await send(2, [withCheese], "req-list-1");
    const tables = await listTables(db);
    expect(tables.map((table) => [table.no, table.order?.id ?? null])).toEqual([
      [1, null],
      [2, sent.order!.id],
      [3, null],
      [4, null],
      [5, null],
    ]);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import {
  insertStockedProduct,
  saleRowCounts,
  salePayload,
  type CartLineInput,
} from "../../test/postingFixture";
import { databaseRows } from "../../test/databaseRows";
import { refusalOf } from "../../test/refusal";
import { insertUser } from "../../test/salesFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import type { ActionContext } from "../actions/actionContext";
import { runAction } from "../actions/runAction";
import type { CompletedSale } from "./completeSale";

const driver = useHostDriver();
let db: DbHandle;
const NOW = "2026-03-01T09:00:00.000Z";
let context: ActionContext;

const act = <T>(action: string, payload: unknown = {}) =>
  runAction(db, action, payload, context) as Promise<T>;
const sell = (payload: unknown) => act<CompletedSale>("completeSaleFast", payload);

const refusal = (payload: unknown) => refusalOf(sell(payload), "the sale");

const rows = <T = Record<string, unknown>>(sql: string, params: unknown[] = []) =>
  db.all(sql, params as never[]) as Promise<T[]>;

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  context = { user_id: "U1", now: () => NOW };
  await insertUser(db, "U1", "سامر");
  await insertStockedProduct(db, {
    id: "A",
    name: "شاورما",
    price_minor: 60_000,
    cost_minor: 35_000,
    qty_milli: 10_000,
  });
  await insertStockedProduct(db, {
    id: "B",
    name: "كولا",
    price_minor: 5_000,
    cost_minor: 3_000,
    qty_milli: 24_000,
  });
  await insertStockedProduct(db, {
    id: "M",
    name: "فطيرة",
    price_minor: 20_000,
    cost_minor: 8_000,
    track_stock: false,
  });
});

const threeLines: CartLineInput[] = [
  {
    product_id: "A",
    name: "شاورما",
    qty: 2,
    price: 605,
    modifiers: [{ id: "X1", name: "جبنة", price: 5 }],
    unit: "قطعة",
    code: "101",
  },
  { product_id: "B", name: "كولا", qty: 1.5, price: 50 },
  { product_id: "M", name: "فطيرة", qty: 1, price: 200 },
  { product_id: null, name: "خدمة", qty: 1, price: 12.5 },
];

describe("completeSaleFast: a new sale", () => {
  it("stores the number, the lines with product costs, stock for counted products, and the audit row", async () => {
    const answer = await sell(
      salePayload("INV-1001-AAA", threeLines, { disc_amt: 10, vat_rate: 5, rounding_step: 500 }),
    );

    // 1210 + 75 + 200 + 12.5 = 1497.5; less 10 = 1487.5; VAT 74.38; rounded up to 1,562.5 → 2,000.
    expect(answer).toMatchObject({ ok: true, duplicate: false });
    expect(answer.invoice).toMatchObject({
      id: "INV-1001-AAA",
      number: 1001,
      sub_total: 1497.5,
      disc_amt: 10,
      vat_amt: 74.38,
      total: 2000,
      rounding_amount: 438.12,
      payment: "cash",
      status: "paid",
      created_by_name: "سامر",
      created_at: NOW,
    });
    expect(
      answer.invoice.items.map((item) => [item.product_id, item.qty, item.price, item.buy]),
    ).toEqual([
      ["A", 2, 605, 350],
      ["B", 1.5, 50, 30],
      ["M", 1, 200, 80],
      [undefined, 1, 12.5, 0],
    ]);
    expect(answer.invoice.items[0]).toMatchObject({
      code: "101",
      unit: "قطعة",
      modifiers: [{ id: "X1", name: "جبنة", price: 5 }],
    });

    const lines = await rows<{ id: string; position: number }>(
      "SELECT id, position FROM invoice_lines ORDER BY position",
    );
    expect(lines.map((line) => line.position)).toEqual([0, 1, 2, 3]);
    expect(await rows("SELECT id, qty_milli FROM products ORDER BY id")).toEqual([
      { id: "A", qty_milli: 8_000 },
      { id: "B", qty_milli: 22_500 },
      { id: "M", qty_milli: 0 },
    ]);
    expect(
      await rows(
        "SELECT product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at FROM stock_movements ORDER BY id",
      ),
    ).toEqual([
      {
        product_id: "A",
        delta_milli: -2_000,
        reason: "sale",
        invoice_id: "INV-1001-AAA",
        line_id: lines[0].id,
        created_by: "U1",
        created_at: NOW,
      },
      {
        product_id: "B",
        delta_milli: -1_500,
        reason: "sale",
        invoice_id: "INV-1001-AAA",
        line_id: lines[1].id,
        created_by: "U1",
        created_at: NOW,
      },
    ]);
    expect(
      await rows(
        "SELECT action, entity, entity_id, user_id, detail_json, created_at FROM audit_log",
      ),
    ).toEqual([
      {
        action: "sale",
        entity: "invoice",
        entity_id: "INV-1001-AAA",
        user_id: "U1",
        created_at: NOW,
        detail_json: JSON.stringify({ number: 1001, total_minor: 200_000, payment: "cash" }),
      },
    ]);
    expect(await rows("SELECT value FROM counters WHERE name = 'invoice'")).toEqual([
      { value: 1001 },
    ]);
  });

  it("keeps the invoice's own time as ISO UTC and refuses a time that is not a date", async () => {
    const answer = await sell(
      salePayload("INV-T1", threeLines.slice(0, 1), { created_at: "2026-03-01T12:30:00+03:00" }),
    );
    expect(answer.invoice.created_at).toBe("2026-03-01T09:30:00.000Z");
    expect(await rows("SELECT created_at FROM stock_movements")).toEqual([
      { created_at: "2026-03-01T09:30:00.000Z" },
    ]);

    const before = await saleRowCounts(db);
    expect(await refusal(salePayload("INV-T2", threeLines, { created_at: "أمس" }))).toEqual({
      code: "INVALID",
      message: "التاريخ غير صحيح",
    });
    expect(
      await refusal(salePayload("INV-T3", threeLines, { created_at: "2026-02-30T10:00:00Z" })),
    ).toMatchObject({ code: "INVALID" });
    expect(await saleRowCounts(db)).toEqual(before);
  });

  it("writes a credit sale's new customer, its client id and one debt row of the total", async () => {
    const answer = await sell(
      salePayload(
        "INV-D1",
        [{ product_id: "B", name: "كولا", qty: 2, price: 50 }],
        { payment: "debt" },
        {
          client: { id: "CL-N", name: "أبو علي", phone: "0944", type: "client", created_at: NOW },
          debt_txn: { id: "DT1", client_id: "CL-N", amount: 1, note: "ignored" },
        },
      ),
    );
    expect(answer.invoice).toMatchObject({ client_id: "CL-N", status: "debt", total: 100 });
    expect(await rows("SELECT id, name, phone FROM clients")).toEqual([
      { id: "CL-N", name: "أبو علي", phone: "0944" },
    ]);
    expect(
      await rows(
        "SELECT client_id, type, amount_minor, invoice_id, note, created_by FROM debt_txns",
      ),
    ).toEqual([
      {
        client_id: "CL-N",
        type: "debt",
        amount_minor: 10_000,
        invoice_id: "INV-D1",
        note: "فاتورة 1001",
        created_by: "U1",
      },
    ]);
  });

  it("keeps a cash customer's name and phone on the invoice, not as its client", async () => {
    const answer = await sell(
      salePayload("INV-C1", [{ product_id: "B", qty: 1, price: 50 }], {
        client_name: "ليلى",
        client_phone: "0933",
        notes: "",
      }),
    );
    expect(answer.invoice.client_id).toBeUndefined();
    expect(await rows("SELECT client_id, notes, extra_json FROM invoices")).toEqual([
      {
        client_id: null,
        notes: null,
        extra_json: JSON.stringify({ client_name: "ليلى", client_phone: "0933" }),
      },
    ]);
  });

  it.each<[string, Record<string, unknown>, Partial<CartLineInput>[] | null, string, string]>([
    [
      "an unknown payment",
      { payment: "cheque" },
      null,
      "INVALID_PAYMENT",
      "طريقة الدفع غير مدعومة في نسخة الجهاز",
    ],
    ["an unknown order type", { order_type: "drive" }, null, "INVALID", "نوع الطلب غير معروف"],
    ["no id", { id: "" }, null, "INVALID", "معرّف الفاتورة مطلوب"],
    ["no lines", {}, [], "EMPTY_CART", "السلة فارغة"],
    [
      "credit without a customer",
      { payment: "debt" },
      null,
      "CLIENT_REQUIRED",
      "اختر العميل للبيع الآجل",
    ],
    [
      "a zero quantity",
      {},
      [{ product_id: "B", name: "كولا", qty: 0, price: 50 }],
      "INVALID_QTY",
      "كمية غير صحيحة: كولا",
    ],
    [
      "a negative price",
      {},
      [{ product_id: "B", name: "كولا", qty: 1, price: -1 }],
      "INVALID_PRICE",
      "سعر غير صحيح: كولا",
    ],
    [
      "an unknown product",
      {},
      [{ product_id: "ZZ", name: "مجهول", qty: 1, price: 1 }],
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود: مجهول",
    ],
  ])("refuses %s and stores nothing", async (_case, invoice, items, code, message) => {
    const before = await saleRowCounts(db);
    const lines = (items ?? [
      { product_id: "B", name: "كولا", qty: 1, price: 50 },
    ]) as CartLineInput[];
    expect(await refusal(salePayload("INV-X", lines, { id: "INV-X", ...invoice }))).toEqual({
      code,
      message,
    });
    expect(await saleRowCounts(db)).toEqual(before);
  });
});

describe("completeSaleFast: mistyped and out-of-range numbers", () => {
  const line = (change: Partial<CartLineInput>): CartLineInput[] => [
    { product_id: "B", name: "كولا", qty: 1, price: 50, ...change },
  ];

  it.each<[string, CartLineInput[], Record<string, unknown>, string, string]>([
    [
      "a price that is no number",
      line({ price: "abc" }),
      {},
      "INVALID_PRICE",
      "سعر غير صحيح: كولا",
    ],
    ["an empty price", line({ price: "" }), {}, "INVALID_PRICE", "سعر غير صحيح: كولا"],
    [
      "a missing price",
      [{ product_id: "B", name: "كولا", qty: 1 } as CartLineInput],
      {},
      "INVALID_PRICE",
      "سعر غير صحيح: كولا",
    ],
    [
      "a price beyond exact integers",
      line({ price: 1e17 }),
      {},
      "INVALID_PRICE",
      "سعر غير صحيح: كولا",
    ],
    [
      "a price written as Infinity",
      line({ price: "Infinity" }),
      {},
      "INVALID_PRICE",
      "سعر غير صحيح: كولا",
    ],
    [
      "a quantity that is no number",
      line({ qty: "abc" }),
      {},
      "INVALID_QTY",
      "كمية غير صحيحة: كولا",
    ],
    ["an empty quantity", line({ qty: "" }), {}, "INVALID_QTY", "كمية غير صحيحة: كولا"],
    ["a negative VAT rate", line({}), { vat_rate: -50 }, "INVALID", "نسبة الضريبة غير صحيحة"],
    ["a VAT rate above 100", line({}), { vat_rate: 100.5 }, "INVALID", "نسبة الضريبة غير صحيحة"],
    [
      "a VAT rate that is no number",
      line({}),
      { vat_rate: "abc" },
      "INVALID",
      "نسبة الضريبة غير صحيحة",
    ],
    [
      "a rounding step that is no number",
      line({}),
      { rounding_step: "abc" },
      "INVALID",
      "خطوة التقريب غير صحيحة",
    ],
    [
      "a negative rounding step",
      line({}),
      { rounding_step: -5 },
      "INVALID",
      "خطوة التقريب غير صحيحة",
    ],
    [
      "a discount that is no number",
      line({}),
      { disc_amt: "abc" },
      "INVALID_AMOUNT",
      "مبلغ الخصم غير صحيح",
    ],
  ])("refuses %s and leaves every row as it was", async (_case, lines, invoice, code, message) => {
    const before = await databaseRows(db);
    expect(await refusal(salePayload("INV-N1", lines, invoice))).toEqual({ code, message });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("reads typed texts with Arabic digits, and a blank VAT rate, step or discount as none", async () => {
    const answer = await sell(
      salePayload("INV-N2", line({ qty: "٢", price: "١٢٫٥" }), {
        vat_rate: "",
        rounding_step: " ",
        disc_amt: null,
      }),
    );
    expect(answer.invoice).toMatchObject({ sub_total: 25, vat_rate: 0, disc_amt: 0, total: 25 });
    const taxed = await sell(salePayload("INV-N3", line({ price: 100 }), { vat_rate: "١٠٠" }));
    expect(taxed.invoice).toMatchObject({ vat_amt: 100, total: 200 });
  });
});

describe("completeSaleFast: the same invoice id again", () => {
  beforeEach(async () => {
    context = { user_id: "OWNER", now: () => "2026-03-01T08:00:00.000Z" };
    await act("addOffer", {
      kind: "price",
      name: "خصم الكولا",
      rule: { product_id: "B", percent: 10 },
      starts_at: "2026-03-01T08:00:00Z",
    });
    context = { user_id: "U1", now: () => NOW };
    for (const id of ["CL-A", "CL-B"])
      await db.run("INSERT INTO clients (id, name, created_at) VALUES (?, ?, ?)", [id, id, NOW]);
  });

  // A credit sale with every figure that decides what is stored: 1,497.50 less 10 manual and 7.50 of offers.
  const terms = { payment: "debt", disc_amt: 10, vat_rate: 5, rounding_step: 5, offers_minor: 750 };
  const payload = (lines = threeLines, invoice: Record<string, unknown> = {}, debtor = "CL-A") =>
    salePayload(
      "INV-2001-K3Z",
      lines,
      { ...terms, ...invoice },
      { debt_txn: { client_id: debtor } },
    );

  it("answers the stored invoice as a duplicate and writes nothing more", async () => {
    const first = await sell(payload());
    expect(first.invoice).toMatchObject({
      disc_amt: 17.5,
      vat_rate: 5,
      rounding_step: 5,
      client_id: "CL-A",
    });
    const after = await databaseRows(db);
    for (const again of [payload(), payload(threeLines, { offers_minor: undefined })]) {
      const answer = await sell(again);
      expect(answer.duplicate).toBe(true);
      expect(answer.invoice).toEqual(first.invoice);
    }
    expect(await databaseRows(db)).toEqual(after);
  });

  it("still knows the sale after a return repriced its discounts", async () => {
    const first = await sell(payload());
    context = { user_id: "OWNER", now: () => NOW };
    await act("returnLine", {
      invoice_id: "INV-2001-K3Z",
      line_id: first.invoice.items[1].id,
      qty: 1.5,
      reason: "تالف",
    });
    context = { user_id: "U1", now: () => NOW };
    expect((await sell(payload())).duplicate).toBe(true);
  });

  it.each<[string, (lines: CartLineInput[]) => void, Record<string, unknown>, string?]>([
    ["another quantity on one line", (lines) => void (lines[1].qty = 2), {}],
    ["another unit price", (lines) => void (lines[3].price = 13), {}],
    ["another product on a line", (lines) => void (lines[2].product_id = "B"), {}],
    [
      "other modifiers",
      (lines) => void (lines[0].modifiers = [{ id: "X2", name: "حار", price: 5 }]),
      {},
    ],
    ["one line more", (lines) => void lines.push({ product_id: "B", qty: 1, price: 50 }), {}],
    ["another payment", () => {}, { payment: "wallet" }],
    ["another manual discount", () => {}, { disc_amt: 11 }],
    ["no manual discount", () => {}, { disc_amt: undefined }],
    ["another offers total", () => {}, { offers_minor: 0 }],
    ["another VAT rate", () => {}, { vat_rate: 5.5 }],
    ["no VAT", () => {}, { vat_rate: 0 }],
    ["another rounding step", () => {}, { rounding_step: 10 }],
    ["another debtor", () => {}, {}, "CL-B"],
  ])(
    "refuses a different sale with %s as ID_CONFLICT and changes nothing",
    async (_case, change, invoice, debtor) => {
      await sell(payload());
      const after = await databaseRows(db);
      const lines = structuredClone(threeLines);
      change(lines);
      expect(await refusal(payload(lines, invoice, debtor))).toEqual({
        code: "ID_CONFLICT",
        message: "معرّف الفاتورة مستخدم لفاتورة مختلفة",
      });
      expect(await databaseRows(db)).toEqual(after);
    },
  );
});

describe("completeSaleFast: all or nothing", () => {
  it("leaves no row at all when the sale fails after the invoice, stock and audit rows were written", async () => {
    const before = await saleRowCounts(db);
    // The new customer, invoice, lines, stock and audit rows are written before the loyalty step fails.
    const failing = salePayload(
      "INV-F1",
      threeLines,
      {},
      {
        client: { id: "CL-NEW", name: "جديد" },
        loyalty_client_upd: { id: "CL-GONE", upd: { loyalty_points: 1 } },
      },
    );
    expect(await refusal(failing)).toEqual({
      code: "CLIENT_NOT_FOUND",
      message: "العميل غير موجود",
    });
    expect(await saleRowCounts(db)).toEqual(before);

    // The number was not consumed either.
    expect((await sell(salePayload("INV-F2", threeLines))).invoice.number).toBe(1001);
  });
});

describe("completeSaleFast: offers", () => {
  beforeEach(async () => {
    context = { user_id: "OWNER", now: () => "2026-03-01T08:00:00.000Z" };
    await act("addOffer", {
      kind: "price",
      name: "خصم الشاورما",
      rule: { product_id: "A", percent: 10 },
      starts_at: "2026-03-01T08:00:00Z",
    });
    context = { user_id: "U1", now: () => NOW };
  });

  const oneShawarma: CartLineInput[] = [{ product_id: "A", name: "شاورما", qty: 1, price: 600 }];

  it("stores the offers in force at the invoice's time with the manual part of the discount", async () => {
    const answer = await sell(
      salePayload("INV-O1", oneShawarma, { offers_minor: 6_000, disc_amt: 20 }),
    );
    expect(answer.invoice).toMatchObject({
      disc_amt: 80,
      total: 520,
      manual_disc: 20,
      offers: [{ name: "خصم الشاورما", amount_minor: 6_000, amount: 60 }],
    });
  });

  it("refuses a sale whose screen saw another discount than the offers at its time give", async () => {
    const before = await saleRowCounts(db);
    expect(await refusal(salePayload("INV-O2", oneShawarma, { offers_minor: 0 }))).toEqual({
      code: "OFFERS_CHANGED",
      message: "تغيّرت العروض منذ فُتحت السلة. راجع الإجمالي ثم ادفع.",
    });
    expect(await saleRowCounts(db)).toEqual(before);
  });

  it("evaluates at the invoice's time, so a sale made before the offer began gets none", async () => {
    const answer = await sell(
      salePayload("INV-O3", oneShawarma, {
        offers_minor: 0,
        created_at: "2026-03-01T07:59:00.000Z",
      }),
    );
    expect(answer.invoice.total).toBe(600);
    expect(answer.invoice.offers).toBeUndefined();
  });

  it("takes a linked till's recorded offers as they were on replay", async () => {
    context = { user_id: "U1", now: () => NOW, replay: true, device_no: 2 };
    const recorded = [{ id: "OF-TILL", kind: "invoice", name: "عرض الفرع", amount_minor: 1_000 }];
    const answer = await sell(
      salePayload("INV-O4", oneShawarma, { offers_minor: 0, offers_recorded: recorded }),
    );
    expect(answer.invoice).toMatchObject({
      total: 590,
      offers: [{ id: "OF-TILL", amount_minor: 1_000 }],
    });
  });
});

describe("completeSaleFast: invoice numbers", () => {
  it("keeps a replayed sale's free number, and gives a taken one the next number with printed_number", async () => {
    context = { user_id: "U1", now: () => NOW, replay: true, device_no: 2 };
    const kept = await sell(salePayload("INV-R1", threeLines.slice(1, 2), { number: 20_001_005 }));
    expect(kept.invoice.number).toBe(20_001_005);
    const taken = await sell(salePayload("INV-R2", threeLines.slice(1, 2), { number: 20_001_005 }));
    expect(taken.invoice).toMatchObject({ number: 1001, printed_number: 20_001_005 });
  });

  it("skips numbers that replayed sales already hold instead of failing every later sale", async () => {
    context = { user_id: "U1", now: () => NOW, replay: true };
    for (const [id, number] of [
      ["INV-K2", 1002],
      ["INV-K3", 1003],
      ["INV-K5", 1005],
    ] as const) {
      await sell(salePayload(id, threeLines.slice(1, 2), { number }));
    }
    context = { user_id: "U1", now: () => NOW };
    const numbers: number[] = [];
    for (const id of ["INV-L1", "INV-L2", "INV-L3", "INV-L4"])
      numbers.push((await sell(salePayload(id, threeLines.slice(1, 2)))).invoice.number);
    expect(numbers).toEqual([1001, 1004, 1006, 1007]);
    expect(await rows("SELECT value FROM counters WHERE name = 'invoice'")).toEqual([
      { value: 1007 },
    ]);
  });
});

describe("completeSaleFast: loyalty", () => {
  beforeEach(async () => {
    await db.run(
      "INSERT INTO clients (id, name, phone, created_at, extra_json) VALUES ('CL1', 'ليلى', '0933', ?, ?)",
      [
        NOW,
        JSON.stringify({ type: "client", loyalty_points: 3, visit_count: 2, total_spent: 3500.1 }),
      ],
    );
  });

  const loyalty = async () =>
    JSON.parse(
      (await rows<{ extra_json: string }>("SELECT extra_json FROM clients WHERE id = 'CL1'"))[0]
        .extra_json,
    );
  const bigSale = (id: string, invoice: Record<string, unknown> = {}) =>
    salePayload(id, [{ product_id: "A", qty: 4, price: 600.05 }], invoice, {
      // What a screen with an old view of the customer would send; the backend ignores these figures.
      loyalty_client_upd: {
        id: "CL1",
        upd: { loyalty_points: 99, visit_count: 99, total_spent: 1 },
      },
    });

  it("adds what the stored invoice earned to the customer's current counts, sale after sale", async () => {
    await sell(bigSale("INV-Y1"));
    await sell(bigSale("INV-Y2"));
    expect(await loyalty()).toEqual({
      type: "client",
      loyalty_points: 7,
      visit_count: 4,
      total_spent: 8300.5,
    });
  });

  it("gives a duplicate nothing, and a sale without points its visit and spending", async () => {
    await sell(bigSale("INV-Y3"));
    await sell(bigSale("INV-Y3"));
    expect(await loyalty()).toMatchObject({
      loyalty_points: 5,
      visit_count: 3,
      total_spent: 5900.3,
    });
    await sell({ ...bigSale("INV-Y4", { payment: "debt" }), debt_txn: { client_id: "CL1" } });
    await sell(
      salePayload(
        "INV-Y5",
        [{ product_id: "B", qty: 1, price: 50 }],
        {},
        { loyalty_client_upd: { id: "CL1", upd: {} } },
      ),
    );
    expect(await loyalty()).toMatchObject({
      loyalty_points: 5,
      visit_count: 5,
      total_spent: 8350.5,
    });
  });

  it("fails a sale without points for an unknown loyalty customer, and stores nothing", async () => {
    const before = await databaseRows(db);
    const small = salePayload(
      "INV-Y6",
      [{ product_id: "B", qty: 1, price: 50 }],
      {},
      { loyalty_client_upd: { id: "CL-GONE", upd: {} } },
    );
    expect(await refusal(small)).toEqual({ code: "CLIENT_NOT_FOUND", message: "العميل غير موجود" });
    expect(await databaseRows(db)).toEqual(before);
  });

  it("sets the counts of a customer the screen created with the sale from the invoice", async () => {
    await sell(
      salePayload(
        "INV-Y5",
        [{ product_id: "A", qty: 2, price: 600 }],
        {},
        {
          client: {
            id: "CL2",
            name: "سعيد",
            type: "client",
            loyalty_points: 50,
            visit_count: 9,
            total_spent: 5,
          },
        },
      ),
    );
    const [row] = await rows<{ extra_json: string }>(
      "SELECT extra_json FROM clients WHERE id = 'CL2'",
    );
    expect(JSON.parse(row.extra_json)).toEqual({
      type: "client",
      loyalty_points: 1,
      visit_count: 1,
      total_spent: 1200,
    });
  });
});

describe("completeSaleFast: a customer the screen sends with the sale", () => {
  // Stored as typed over the years: spaces, Arabic-Indic digits, plain digits, a padded name.
  const stored: Array<[string, string, string | null]> = [
    ["CL-OLD", "ليلى", "0933 111 222"],
    ["CL-AR", "سامي", "٠٩٥٥٢٢٢٣٣٣"],
    ["CL-LAT", "رنا", "0966444555"],
    ["CL-PAD", " هدى ", null],
  ];
  beforeEach(async () => {
    for (const [id, name, phone] of stored)
      await db.run(
        "INSERT INTO clients (id, name, phone, created_at, extra_json) VALUES (?, ?, ?, ?, '{}')",
        [id, name, phone, NOW],
      );
  });

  const creditTo = (id: string, client: Record<string, unknown>) =>
    salePayload(
      id,
      [{ product_id: "B", qty: 1, price: 50 }],
      { payment: "debt" },
      {
        client: { id: "CL-NEW", type: "client", created_at: NOW, ...client },
        debt_txn: { id: "DT1", client_id: "CL-NEW" },
      },
    );

  it.each<[string, Record<string, unknown>, string]>([
    ["the same phone with another name", { name: "ليلى أحمد", phone: "0933111222" }, "CL-OLD"],
    ["the phone in Arabic-Indic digits", { name: "ليلى", phone: "٠٩٣٣ ١١١ ٢٢٢" }, "CL-OLD"],
    ["the same name with another phone", { name: "ليلى", phone: "0944000000" }, "CL-NEW"],
    ["a phone stored in Arabic-Indic digits", { name: "سامي", phone: "0955222333" }, "CL-AR"],
    ["a phone stored as typed", { name: "رنا", phone: "0966 444 555" }, "CL-LAT"],
    ["a name stored padded, no phone", { name: "هدى" }, "CL-PAD"],
    ["a name inside a stored one, no phone", { name: "هد" }, "CL-NEW"],
  ])("%s", async (_case, client, account) => {
    const answer = await sell(creditTo("INV-K1", client));
    expect(answer.invoice.client_id).toBe(account);
    expect(
      await rows("SELECT client_id, amount_minor FROM debt_txns WHERE invoice_id = 'INV-K1'"),
    ).toEqual([{ client_id: account, amount_minor: 5000 }]);
    expect(await rows("SELECT COUNT(*) AS n FROM clients")).toEqual([
      { n: stored.length + (account === "CL-NEW" ? 1 : 0) },
    ]);
    // Sent again (its answer lost), it is the same sale on the same account.
    expect(await sell(creditTo("INV-K1", client))).toMatchObject({ duplicate: true });
    expect(await rows("SELECT COUNT(*) AS n FROM debt_txns")).toEqual([{ n: 1 }]);
  });

  it("gives a cash customer named without a phone the points of the stored one of that name", async () => {
    await sell(
      salePayload(
        "INV-K2",
        [{ product_id: "A", qty: 2, price: 600 }],
        {},
        { client: { id: "CL-NEW", name: "ليلى", type: "client", loyalty_points: 1 } },
      ),
    );
    const touched = await rows<{ id: string; extra_json: string }>(
      "SELECT id, extra_json FROM clients WHERE extra_json <> '{}' OR id = 'CL-NEW'",
    );
    expect(touched.map((row) => [row.id, JSON.parse(row.extra_json)])).toEqual([
      ["CL-OLD", { loyalty_points: 1, visit_count: 1, total_spent: 1200 }],
    ]);
  });
});

describe("completeSaleFast in a restaurant", () => {
  const shop = (kitchen: boolean) =>
    act("upsertShop", {
      business_type: "restaurant",
      kitchen_screen: kitchen,
      table_count: 5,
      kind_chosen: true,
    });
  const order = (id: string) => salePayload(id, threeLines.slice(0, 2), { order_type: "takeaway" });

  it("gives the daily order number and order type and makes one kitchen ticket, even when sent twice", async () => {
    await shop(true);
    const first = await sell(order("INV-K1"));
    await sell(order("INV-K1"));
    const second = await sell(order("INV-K2"));
    expect([first.invoice.order_no, first.invoice.order_type, second.invoice.order_no]).toEqual([
      1,
      "takeaway",
      2,
    ]);
    expect(
      await rows(
        "SELECT order_key, invoice_id, order_no, order_type, items_json, status, created_at FROM kitchen_tickets ORDER BY rowid",
      ),
    ).toEqual([
      {
        order_key: "INV-K1",
        invoice_id: "INV-K1",
        order_no: 1,
        order_type: "takeaway",
        status: "new",
        created_at: NOW,
        items_json: JSON.stringify([
          { name: "شاورما", qty: 2, unit: "قطعة", modifiers: ["جبنة"] },
          { name: "كولا", qty: 1.5, modifiers: [] },
        ]),
      },
      expect.objectContaining({ order_key: "INV-K2", order_no: 2 }),
    ]);
  });

  it("makes no kitchen ticket when the kitchen screen is off", async () => {
    await shop(false);
    expect((await sell(order("INV-K3"))).invoice.order_no).toBe(1);
    expect(await rows("SELECT * FROM kitchen_tickets")).toEqual([]);
  });

  it("keeps a replayed sale's order number", async () => {
    await shop(false);
    context = { user_id: "U1", now: () => NOW, replay: true };
    expect(
      (await sell(salePayload("INV-K4", threeLines.slice(1, 2), { order_no: 17 }))).invoice
        .order_no,
    ).toBe(17);
  });
});

describe("invoice record", () => {
  it("is what getInvoice reads back", async () => {
    const answer = await sell(salePayload("INV-G1", threeLines, { client_name: "ليلى" }));
    expect(await act<InvoiceRecord>("getInvoice", { id: "INV-G1" })).toEqual(answer.invoice);
  });
});

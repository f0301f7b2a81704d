import { beforeEach, describe, expect, it } from "vitest";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, NOW, type ReturnAnswer, seedShop } from "../../test/invoiceChangeFixture";
import { saleRowCounts, type CartLineInput } from "../../test/postingFixture";
import { openMigratedDatabase } from "../../test/testDatabase";

const driver = useHostDriver();
let db: DbHandle;
const { act, sell, refusal, rows, lineIds, returnAt, stock, balance } = changeBench(() => db);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

const giveBack = (invoice_id: string, line_id: string, qty: unknown, reason: unknown = "تالف") =>
  act<ReturnAnswer>("returnLine", { invoice_id, line_id, qty, reason });

const debtRows = () =>
  rows("SELECT type, amount_minor, invoice_id, note FROM debt_txns ORDER BY id");
const auditOf = async (action: string) =>
  (
    await rows<{ entity_id: string; detail_json: string; created_at: string }>(
      "SELECT entity_id, detail_json, created_at FROM audit_log WHERE action = ? ORDER BY id",
      [action],
    )
  ).map((row) => ({ ...row, detail: JSON.parse(row.detail_json) }));

interface ReturnCase {
  name: string;
  sold: CartLineInput[];
  invoice?: Record<string, unknown>;
  back: [number, number];
  refund: number;
  total: number;
  profit: number;
  moves: Array<[string, number]>;
  debts: number[];
}

describe("returning part of a line", () => {
  it.each<ReturnCase>([
    {
      name: "a cash sale refunds the line's price and takes the piece back into stock",
      sold: [{ product_id: "A", qty: 3, price: 100 }],
      back: [0, 1],
      refund: 100,
      total: 200,
      profit: 80,
      moves: [["A", 1_000]],
      debts: [],
    },
    {
      name: "a credit sale lowers the customer's debt by the refund",
      sold: [{ product_id: "A", qty: 3, price: 100 }],
      invoice: { payment: "debt" },
      back: [0, 1.5],
      refund: 150,
      total: 150,
      profit: 60,
      moves: [["A", 1_500]],
      debts: [-15_000],
    },
    {
      name: "a product made to order is refunded without a stock movement",
      sold: [
        { product_id: "M", qty: 2, price: 200 },
        { product_id: "B", qty: 1, price: 50 },
      ],
      back: [0, 1],
      refund: 200,
      total: 250,
      profit: 150,
      moves: [],
      debts: [],
    },
    {
      name: "VAT and the rounding step are worked out again on what is left",
      sold: [{ product_id: "A", qty: 3, price: 100 }],
      invoice: { vat_rate: 5, rounding_step: 10 },
      back: [0, 1],
      refund: 110,
      total: 210,
      profit: 80,
      moves: [["A", 1_000]],
      debts: [],
    },
  ])("$name", async ({ sold, invoice, back, refund, total, profit, moves, debts }) => {
    const sale = await sell("INV-1001-B", sold, invoice);
    const stockBefore = await stock();
    const line = (await lineIds("INV-1001-B"))[back[0]];

    const answer = await giveBack("INV-1001-B", line, back[1], "  تالف  ");

    expect(answer.refund).toBe(refund);
    expect(answer.invoice).toMatchObject({
      id: "INV-1001-B",
      status: sale.invoice.status,
      total,
      profit,
    });
    expect(answer.invoice.items[back[0]]).toMatchObject({
      id: line,
      qty: (sold[back[0]].qty as number) - back[1],
      returned_qty: back[1],
    });
    expect(await act("getInvoice", { id: "INV-1001-B" })).toEqual(answer.invoice);

    expect(
      await rows(
        "SELECT product_id, delta_milli, reason, invoice_id, line_id, created_at FROM stock_movements WHERE reason = 'return'",
      ),
    ).toEqual(
      moves.map(([product_id, delta_milli]) => ({
        product_id,
        delta_milli,
        reason: "return",
        invoice_id: "INV-1001-B",
        line_id: line,
        created_at: NOW,
      })),
    );
    const stockAfter = await stock();
    for (const [product, delta] of moves)
      expect(stockAfter[product] - stockBefore[product]).toBe(delta);
    expect((await debtRows()).filter((row) => row.type === "reversal")).toEqual(
      debts.map((amount_minor) => ({
        type: "reversal",
        amount_minor,
        invoice_id: "INV-1001-B",
        note: "ترجيع من فاتورة 1001: تالف",
      })),
    );
    if (invoice?.payment === "debt") expect(await balance()).toBe(total * 100);
    expect(await auditOf("return")).toEqual([
      {
        entity_id: "INV-1001-B",
        created_at: NOW,
        detail_json: expect.any(String),
        detail: {
          line_id: line,
          qty_milli: back[1] * 1000,
          refund_minor: refund * 100,
          reason: "تالف",
        },
      },
    ]);
  });

  it("returns every line in full: still posted, shown returned, every total 0 and no rounding added", async () => {
    await sell(
      "INV-1001-F",
      [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "B", qty: 2, price: 50 },
      ],
      { vat_rate: 5, rounding_step: 25, payment: "debt" },
    );
    await returnAt("INV-1001-F", 1, 0.5);
    await returnAt("INV-1001-F", 0, 1);
    const last = await returnAt("INV-1001-F", 1, 1.5);

    expect(last.invoice).toMatchObject({
      status: "returned",
      sub_total: 0,
      disc_amt: 0,
      vat_amt: 0,
      rounding_amount: 0,
      total: 0,
      profit: 0,
    });
    expect(last.invoice.items.map((item) => [item.qty, item.returned_qty])).toEqual([
      [0, 1],
      [0, 2],
    ]);
    expect(await rows("SELECT status FROM invoices")).toEqual([{ status: "posted" }]);
    expect(await balance()).toBe(0);
    // 210.00 with VAT, rounded up to 225.00; the refunds add up to it exactly.
    expect((await auditOf("return")).reduce((sum, row) => sum + row.detail.refund_minor, 0)).toBe(
      22_500,
    );
    // The invoice keeps their sum for its view.
    expect(last.invoice.refunded).toBe(225);
  });
});

describe("a return and the offers of the sale", () => {
  it.each(["debt", "cash"])(
    "a %s sale that falls below an invoice offer's minimum costs the customer more: a negative refund",
    async (payment) => {
      await act(
        "addOffer",
        { kind: "invoice", name: "خصم فوق 250", rule: { min_total: 250, amount: 80 } },
        { now: () => "2026-03-01T08:00:00.000Z" },
      );
      const sale = await sell(
        "INV-1001-T",
        [
          { product_id: "A", qty: 2, price: 100 },
          { product_id: "B", qty: 1, price: 50 },
        ],
        { payment, offers_minor: 8_000 },
      );
      expect(sale.invoice.total).toBe(170);

      const answer = await returnAt("INV-1001-T", 1, 1);

      expect(answer.refund).toBe(-30);
      expect(answer.invoice).toMatchObject({ total: 200, disc_amt: 0 });
      expect(answer.invoice.offers).toBeUndefined();
      expect((await auditOf("return"))[0].detail.refund_minor).toBe(-3_000);
      if (payment === "debt") {
        expect(await debtRows()).toEqual([
          { type: "debt", amount_minor: 17_000, invoice_id: "INV-1001-T", note: "فاتورة 1001" },
          // A debt row, as every row that raises what the customer owes.
          {
            type: "debt",
            amount_minor: 3_000,
            invoice_id: "INV-1001-T",
            note: "ترجيع من فاتورة 1001: تالف",
          },
        ]);
        expect(await balance()).toBe(20_000);
        await act("mutateInvoice", {
          id: "INV-1001-T",
          action: "void",
          upd: { void_reason: "خطأ" },
        });
        expect(await balance()).toBe(0);
      } else {
        expect(await debtRows()).toEqual([]);
      }
    },
  );

  it("never raises the discount, even when what is left would earn a bigger offer", async () => {
    const early = { now: () => "2026-03-01T08:00:00.000Z" };
    await act(
      "addOffer",
      {
        kind: "combo",
        name: "وجبة",
        rule: {
          items: [
            { product_id: "A", qty: 1 },
            { product_id: "B", qty: 1 },
          ],
          price: 140,
        },
      },
      early,
    );
    await act(
      "addOffer",
      { kind: "price", name: "شاورما -30%", rule: { product_id: "A", percent: 30 } },
      early,
    );
    const sale = await sell(
      "INV-1001-U",
      [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "B", qty: 1, price: 50 },
      ],
      { offers_minor: 1_000 },
    );
    expect(sale.invoice.total).toBe(140);

    const answer = await returnAt("INV-1001-U", 1, 1);
    // Alone, A would get 30.00 off; the sale's discount was 10.00 and stays so.
    expect(answer).toMatchObject({ refund: 50, invoice: { disc_amt: 10, total: 90 } });
  });
});

describe("what a return refuses", () => {
  type Lines = string[];
  const none = async () => {};

  it.each<
    [string, (lines: Lines) => Promise<unknown>, (lines: Lines) => Promise<unknown>, string, string]
  >([
    [
      "no reason",
      none,
      (lines) => act("returnLine", { invoice_id: "INV-1001-X", line_id: lines[0], qty: 1 }),
      "REASON_REQUIRED",
      "اكتب سبب الترجيع",
    ],
    [
      "a blank reason",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], 1, " \n "),
      "REASON_REQUIRED",
      "اكتب سبب الترجيع",
    ],
    [
      "a quantity of 0",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], 0),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "a negative quantity",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], -1),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "a quantity that is no number",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], "كثير"),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "an empty quantity",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], ""),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "a quantity beyond exact integers",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], 1e13),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "a quantity below a thousandth",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], 0.0004),
      "INVALID_QTY",
      "كمية الترجيع غير صحيحة",
    ],
    [
      "an unknown invoice",
      none,
      (lines) => giveBack("INV-NONE", lines[0], 1),
      "NOT_FOUND",
      "الفاتورة غير موجودة",
    ],
    [
      "a line of another invoice",
      none,
      async () => giveBack("INV-1001-X", (await lineIds("INV-OTHER"))[0], 1),
      "LINE_NOT_FOUND",
      "السطر غير موجود في الفاتورة",
    ],
    [
      "an unknown line",
      none,
      () => giveBack("INV-1001-X", "nope", 1),
      "LINE_NOT_FOUND",
      "السطر غير موجود في الفاتورة",
    ],
    [
      "more than the line holds",
      none,
      (lines) => giveBack("INV-1001-X", lines[0], 3.001),
      "OVER_RETURN",
      "الكمية أكبر من المتبقي في السطر",
    ],
    [
      "more than is left after an earlier return",
      (lines) => giveBack("INV-1001-X", lines[1], 1.5),
      (lines) => giveBack("INV-1001-X", lines[1], 0.6),
      "OVER_RETURN",
      "الكمية أكبر من المتبقي في السطر",
    ],
    [
      "a voided invoice",
      () => act("mutateInvoice", { id: "INV-1001-X", action: "void", upd: { void_reason: "خطأ" } }),
      (lines) => giveBack("INV-1001-X", lines[0], 1),
      "VOID",
      "لا يمكن الترجيع من فاتورة ملغاة",
    ],
    [
      "a version replaced by an amendment",
      () =>
        act("amendInvoice", { id: "INV-1001-X", items: [{ product_id: "A", qty: 1, price: 100 }] }),
      (lines) => giveBack("INV-1001-X", lines[0], 1),
      "VOID",
      "لا يمكن الترجيع من فاتورة ملغاة",
    ],
  ])("refuses %s and changes nothing", async (_case, prepare, attempt, code, message) => {
    await sell("INV-OTHER", [{ product_id: "A", qty: 1, price: 100 }], { payment: "debt" });
    await sell(
      "INV-1001-X",
      [
        { product_id: "A", qty: 3, price: 100 },
        { product_id: "B", qty: 2, price: 50 },
      ],
      { payment: "debt" },
    );
    const lines = await lineIds("INV-1001-X");
    await prepare(lines);
    const snapshot = async () => ({
      counts: await saleRowCounts(db),
      invoices: await rows("SELECT * FROM invoices ORDER BY id"),
      lines: await rows("SELECT * FROM invoice_lines ORDER BY id"),
      balance: await balance(),
    });
    const before = await snapshot();
    expect(await refusal(attempt(lines))).toEqual({ code, message });
    expect(await snapshot()).toEqual(before);
  });
});

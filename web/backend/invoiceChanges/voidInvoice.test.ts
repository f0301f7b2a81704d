import { beforeEach, describe, expect, it } from "vitest";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, CUSTOMER, NOW, seedShop } from "../../test/invoiceChangeFixture";
import { saleRowCounts, type CartLineInput } from "../../test/postingFixture";
import { openMigratedDatabase } from "../../test/testDatabase";
import { voidInvoice } from "./voidInvoice";

const driver = useHostDriver();
let db: DbHandle;
const { act, sell, refusal, rows, lineIds, stock, balance } = changeBench(() => db);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

const voidIt = (id: string, reason: unknown = "خطأ في الطلب", action: unknown = "void") =>
  act<InvoiceRecord>("mutateInvoice", { id, action, upd: { void_reason: reason } });

interface VoidCase {
  name: string;
  items: CartLineInput[];
  payment: string;
  /** Returns made before the void: line position and quantity. */
  returns: Array<[number, number]>;
  voidMoves: Array<[string, number]>;
  voidDebts: number[];
  total_minor: number;
}

describe("voiding an invoice", () => {
  it.each<VoidCase>([
    {
      name: "a cash sale gives back counted stock only",
      items: [
        { product_id: "A", qty: 2, price: 100 },
        { product_id: "B", qty: 1.5, price: 50 },
        { product_id: "M", qty: 1, price: 200 },
        { product_id: null, name: "خدمة", qty: 1, price: 12.5 },
      ],
      payment: "cash",
      returns: [],
      voidMoves: [
        ["A", 2_000],
        ["B", 1_500],
      ],
      voidDebts: [],
      total_minor: 48_750,
    },
    {
      name: "a credit sale of 500.00 after a return of 100.00 reverses the 400.00 left",
      items: [{ product_id: "A", qty: 5, price: 100 }],
      payment: "debt",
      returns: [[0, 1]],
      voidMoves: [["A", 4_000]],
      voidDebts: [-40_000],
      total_minor: 40_000,
    },
    {
      name: "a credit sale returned in full has nothing left to give back or reverse",
      items: [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "B", qty: 2, price: 50 },
      ],
      payment: "debt",
      returns: [
        [0, 1],
        [1, 2],
      ],
      voidMoves: [],
      voidDebts: [],
      total_minor: 0,
    },
  ])("$name", async ({ items, payment, returns, voidMoves, voidDebts, total_minor }) => {
    const stockBefore = await stock();
    await sell("INV-1001-V1", items, { payment });
    const lines = await lineIds("INV-1001-V1");
    for (const [position, qty] of returns) {
      await act("returnLine", {
        invoice_id: "INV-1001-V1",
        line_id: lines[position],
        qty,
        reason: "تالف",
      });
    }
    const movesBefore = (await rows("SELECT id FROM stock_movements")).length;
    const debtsBefore = (await rows("SELECT id FROM debt_txns")).length;

    const record = await voidIt("INV-1001-V1");

    expect(record).toMatchObject({
      id: "INV-1001-V1",
      status: "void",
      voided_at: NOW,
      void_reason: "خطأ في الطلب",
    });
    expect(await rows("SELECT voided_by FROM invoices")).toEqual([{ voided_by: "U1" }]);
    const moves = await rows<{
      product_id: string;
      delta_milli: number;
      reason: string;
      line_id: string;
    }>("SELECT product_id, delta_milli, reason, line_id FROM stock_movements ORDER BY id");
    expect(moves.slice(movesBefore).map((move) => [move.product_id, move.delta_milli])).toEqual(
      voidMoves,
    );
    expect(
      moves
        .slice(movesBefore)
        .every((move) => move.reason === "void" && lines.includes(move.line_id)),
    ).toBe(true);
    // Whatever was sold and returned, the void leaves stock where it was before the sale.
    expect(await stock()).toEqual(stockBefore);
    expect(
      (await rows("SELECT type, amount_minor, invoice_id, note FROM debt_txns ORDER BY id")).slice(
        debtsBefore,
      ),
    ).toEqual(
      voidDebts.map((amount_minor) => ({
        type: "reversal",
        amount_minor,
        invoice_id: "INV-1001-V1",
        note: "إلغاء فاتورة 1001: خطأ في الطلب",
      })),
    );
    expect(await balance()).toBe(0);
    expect(
      await rows(
        "SELECT action, entity, entity_id, user_id, detail_json, created_at FROM audit_log WHERE action = 'void'",
      ),
    ).toEqual([
      {
        action: "void",
        entity: "invoice",
        entity_id: "INV-1001-V1",
        user_id: "U1",
        created_at: NOW,
        detail_json: JSON.stringify({ reason: "خطأ في الطلب", total_minor }),
      },
    ]);
  });

  it("answers an invoice voided before as it is and writes nothing, as an action or as a domain call", async () => {
    await sell("INV-1001-V2", [{ product_id: "A", qty: 1, price: 100 }], { payment: "debt" });
    const first = await voidIt("INV-1001-V2");
    const after = await saleRowCounts(db);

    expect(await voidIt("INV-1001-V2", "مرة ثانية", "delete")).toEqual(first);
    const again = await voidInvoice(db, {
      invoice_id: "INV-1001-V2",
      reason: "ثالثة",
      user_id: "U1",
      now: NOW,
    });
    expect(again).toMatchObject({
      alreadyVoid: true,
      invoice: { status: "void", void_reason: "خطأ في الطلب" },
    });
    expect(await saleRowCounts(db)).toEqual(after);
    expect(await balance()).toBe(0);
  });

  it.each(["void", "VOID", "Delete"])("takes the action %j as a void", async (action) => {
    await sell("INV-1001-V3", [{ product_id: "B", qty: 1, price: 50 }]);
    expect((await voidIt("INV-1001-V3", "خطأ", action)).status).toBe("void");
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["a void without a reason", { action: "void", upd: {} }, "REASON_REQUIRED", "اكتب سبب الإلغاء"],
    [
      "a void with a blank reason",
      { action: "void", upd: { void_reason: "   " } },
      "REASON_REQUIRED",
      "اكتب سبب الإلغاء",
    ],
    [
      "an edit in place",
      { action: "update", upd: { void_reason: "x", total: 1 } },
      "EDIT_NOT_ALLOWED",
      "الفاتورة المعتمدة لا تُكتب فوق نفسها. استخدم زر التعديل (يحفظ نسخة معدّلة)، أو الترجيع، أو الإلغاء.",
    ],
    [
      "a call without an action, which means an edit",
      { upd: { void_reason: "x" } },
      "EDIT_NOT_ALLOWED",
      "الفاتورة المعتمدة لا تُكتب فوق نفسها. استخدم زر التعديل (يحفظ نسخة معدّلة)، أو الترجيع، أو الإلغاء.",
    ],
    [
      "an unknown invoice",
      { id: "INV-NONE", action: "void", upd: { void_reason: "x" } },
      "NOT_FOUND",
      "الفاتورة غير موجودة",
    ],
  ])("refuses %s and changes nothing", async (_case, payload, code, message) => {
    await sell("INV-1001-V4", [{ product_id: "A", qty: 1, price: 100 }], { payment: "debt" });
    const before = await saleRowCounts(db);
    expect(await refusal(act("mutateInvoice", { id: "INV-1001-V4", ...payload }))).toEqual({
      code,
      message,
    });
    expect(await saleRowCounts(db)).toEqual(before);
    expect(await rows("SELECT status FROM invoices")).toEqual([{ status: "posted" }]);
    expect(await balance()).toBe(10_000);
  });
});

describe("a void and the customer's account", () => {
  it("keeps the account equal to the invoice through a sale, returns and the void", async () => {
    await sell(
      "INV-1001-V5",
      [
        { product_id: "A", qty: 3, price: 100 },
        { product_id: "B", qty: 2, price: 50 },
      ],
      { payment: "debt" },
    );
    const [lineA, lineB] = await lineIds("INV-1001-V5");
    const totalNow = async () =>
      (await rows<{ total_minor: number }>("SELECT total_minor FROM invoices"))[0].total_minor;

    expect(await balance()).toBe(await totalNow());
    await act("returnLine", { invoice_id: "INV-1001-V5", line_id: lineB, qty: 1, reason: "مكسور" });
    await act("returnLine", {
      invoice_id: "INV-1001-V5",
      line_id: lineA,
      qty: 0.5,
      reason: "ناقص",
    });
    expect(await balance()).toBe(await totalNow());
    await voidIt("INV-1001-V5");
    expect(await balance()).toBe(0);
    expect(await rows("SELECT client_id FROM debt_txns GROUP BY client_id")).toEqual([
      { client_id: CUSTOMER },
    ]);
  });
});

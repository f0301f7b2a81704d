import { beforeEach, describe, expect, it } from "vitest";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { DbHandle } from "../../storage/dbHandle.types";
import { useHostDriver } from "../../test/hostDriver";
import { changeBench, CUSTOMER, NOW, SALE_TIME, seedShop } from "../../test/invoiceChangeFixture";
import { saleRowCounts, type CartLineInput } from "../../test/postingFixture";
import { openMigratedDatabase } from "../../test/testDatabase";

const driver = useHostDriver();
let db: DbHandle;
const { act, sell, refusal, rows, lineIds, stock, balance } = changeBench(() => db);

beforeEach(async () => {
  db = await openMigratedDatabase(driver);
  await seedShop(db);
});

interface AmendAnswer {
  invoice: InvoiceRecord;
  original_id: string;
  difference: number;
}

type AmendItem = CartLineInput & { id?: string };

const amend = (id: string, items: AmendItem[], reason?: string, context = {}) =>
  act<AmendAnswer>(
    "amendInvoice",
    { id, items, ...(reason === undefined ? {} : { reason }) },
    context,
  );

const getInvoice = (id: string) => act<InvoiceRecord>("getInvoice", { id });

/** The invoice's lines as the amendment editor sends them back. */
async function shownItems(id: string): Promise<AmendItem[]> {
  const invoice = await getInvoice(id);
  return invoice.items.map((item) => ({
    id: item.id,
    product_id: item.product_id ?? null,
    name: item.name,
    qty: item.qty,
    price: item.price,
    modifiers: item.modifiers,
  }));
}

describe("amending an invoice into a new revision", () => {
  it("posts INV-1001-K3Z-2 and then -3 at the sale's time, each pointing back, the old versions answering amended_by", async () => {
    await sell("INV-1001-K3Z", [{ product_id: "A", qty: 2, price: 100 }]);

    const second = await amend("INV-1001-K3Z", [{ product_id: "A", qty: 3, price: 100 }]);
    expect(second).toMatchObject({ original_id: "INV-1001-K3Z", difference: 100 });
    expect(second.invoice).toMatchObject({
      id: "INV-1001-K3Z-2",
      number: 1002,
      status: "paid",
      total: 300,
      created_at: SALE_TIME,
      amends: "INV-1001-K3Z",
      amends_number: 1001,
      amend_root: "INV-1001-K3Z",
      revision: 2,
      amended_at: NOW,
    });
    expect(second.invoice.amended_by).toBeUndefined();
    expect(await getInvoice("INV-1001-K3Z")).toMatchObject({
      status: "void",
      amended_by: "INV-1001-K3Z-2",
      amended_at: NOW,
      voided_at: NOW,
      void_reason: "تعديل",
    });

    const later = "2026-03-02T10:00:00.000Z";
    const third = await amend(
      "INV-1001-K3Z-2",
      [{ product_id: "A", qty: 1, price: 100 }],
      "  غيّر رأيه  ",
      { now: () => later, device_no: 4 },
    );
    expect(third).toMatchObject({ original_id: "INV-1001-K3Z-2", difference: -200 });
    expect(third.invoice).toMatchObject({
      id: "INV-1001-K3Z-3",
      number: 1003,
      created_at: SALE_TIME,
      amends: "INV-1001-K3Z-2",
      amends_number: 1002,
      amend_root: "INV-1001-K3Z",
      revision: 3,
      amended_at: later,
    });
    expect(await getInvoice("INV-1001-K3Z-2")).toMatchObject({
      status: "void",
      amended_by: "INV-1001-K3Z-3",
      void_reason: "غيّر رأيه",
    });
    expect((await getInvoice("INV-1001-K3Z")).amended_by).toBe("INV-1001-K3Z-2");

    const audit = await rows<{
      action: string;
      entity_id: string;
      detail_json: string;
      created_at: string;
    }>("SELECT action, entity_id, detail_json, created_at FROM audit_log ORDER BY id");
    expect(
      audit.map((row) => [row.action, row.entity_id, JSON.parse(row.detail_json), row.created_at]),
    ).toEqual([
      ["sale", "INV-1001-K3Z", { number: 1001, total_minor: 20_000, payment: "cash" }, SALE_TIME],
      ["sale", "INV-1001-K3Z-2", { number: 1002, total_minor: 30_000, payment: "cash" }, NOW],
      [
        "amend",
        "INV-1001-K3Z",
        {
          new_id: "INV-1001-K3Z-2",
          old_total_minor: 20_000,
          new_total_minor: 30_000,
          reason: "تعديل",
        },
        NOW,
      ],
      ["sale", "INV-1001-K3Z-3", { number: 1003, total_minor: 10_000, payment: "cash" }, later],
      [
        "amend",
        "INV-1001-K3Z-2",
        {
          new_id: "INV-1001-K3Z-3",
          old_total_minor: 30_000,
          new_total_minor: 10_000,
          reason: "غيّر رأيه",
          device_no: 4,
        },
        later,
      ],
    ]);
  });

  it("reverses a credit sale's debt and charges the revision's total, so the account follows the invoice", async () => {
    await sell("INV-1001-D", [{ product_id: "A", qty: 2, price: 100 }], { payment: "debt" });
    const answer = await amend("INV-1001-D", [
      { product_id: "A", qty: 1, price: 100 },
      { product_id: "B", qty: 1, price: 50 },
    ]);

    expect(answer.invoice).toMatchObject({
      client_id: CUSTOMER,
      payment: "debt",
      status: "debt",
      total: 150,
    });
    expect(
      await rows("SELECT type, amount_minor, invoice_id, note FROM debt_txns ORDER BY id"),
    ).toEqual([
      { type: "debt", amount_minor: 20_000, invoice_id: "INV-1001-D", note: "فاتورة 1001" },
      {
        type: "reversal",
        amount_minor: -20_000,
        invoice_id: "INV-1001-D",
        note: "تعديل فاتورة 1001",
      },
      { type: "debt", amount_minor: 15_000, invoice_id: "INV-1001-D-2", note: "فاتورة 1002" },
    ]);
    expect(await balance()).toBe(15_000);
  });

  it("keeps the stored cost of a corrected line of the same invoice, and takes the product's for any other line", async () => {
    await sell("INV-OTHER", [{ product_id: "A", qty: 1, price: 100 }]);
    await sell("INV-1001-C", [{ product_id: "A", qty: 2, price: 100 }]);
    await db.run("UPDATE products SET cost_minor = 9000 WHERE id = 'A'");
    const [own] = await lineIds("INV-1001-C");
    const [foreign] = await lineIds("INV-OTHER");

    const answer = await amend("INV-1001-C", [
      { id: own, product_id: "A", qty: 1, price: 100 },
      { id: foreign, product_id: "A", qty: 1, price: 100 },
      { product_id: "A", qty: 1, price: 100 },
    ]);
    expect(answer.invoice.items.map((item) => item.buy)).toEqual([60, 90, 90]);
    expect(answer.invoice.profit).toBe(300 - 60 - 90 - 90);
  });
});

describe("stock on an amendment", () => {
  it.each<{
    name: string;
    sold: CartLineInput[];
    returned?: [number, number];
    amended: CartLineInput[];
    change: Record<string, number>;
  }>([
    {
      name: "a raised quantity takes only the extra piece",
      sold: [{ product_id: "A", qty: 2, price: 100 }],
      amended: [{ product_id: "A", qty: 3, price: 100 }],
      change: { A: -1_000, B: 0 },
    },
    {
      name: "a lowered quantity and a dropped line give back the difference",
      sold: [
        { product_id: "A", qty: 3, price: 100 },
        { product_id: "B", qty: 2, price: 50 },
      ],
      amended: [{ product_id: "A", qty: 1, price: 100 }],
      change: { A: 2_000, B: 2_000 },
    },
    {
      name: "after a return, the difference is taken from what was left",
      sold: [{ product_id: "A", qty: 5, price: 100 }],
      returned: [0, 1],
      amended: [{ product_id: "A", qty: 3, price: 100 }],
      change: { A: 1_000, B: 0 },
    },
    {
      name: "a swapped product gives one back and takes the other",
      sold: [{ product_id: "A", qty: 1, price: 100 }],
      amended: [{ product_id: "B", qty: 1, price: 50 }],
      change: { A: 1_000, B: -1_000 },
    },
    {
      name: "a product made to order moves nothing",
      sold: [
        { product_id: "M", qty: 1, price: 200 },
        { product_id: "A", qty: 1, price: 100 },
      ],
      amended: [
        { product_id: "M", qty: 2, price: 200 },
        { product_id: "A", qty: 1, price: 100 },
      ],
      change: { A: 0, B: 0 },
    },
  ])("$name", async ({ sold, returned, amended, change }) => {
    const start = await stock();
    await sell("INV-1001-S", sold);
    if (returned) {
      const lines = await lineIds("INV-1001-S");
      await act("returnLine", {
        invoice_id: "INV-1001-S",
        line_id: lines[returned[0]],
        qty: returned[1],
        reason: "تالف",
      });
    }
    const before = await stock();

    await amend("INV-1001-S", amended);

    const after = await stock();
    expect({ A: after.A - before.A, B: after.B - before.B }).toEqual(change);
    // The movements always add up to the stock, and the revision alone explains what is out now.
    const sums = await rows<{ product_id: string; moved: number }>(
      "SELECT product_id, SUM(delta_milli) AS moved FROM stock_movements GROUP BY product_id ORDER BY product_id",
    );
    for (const { product_id, moved } of sums)
      expect(after[product_id] - start[product_id]).toBe(moved);
    const out = await rows<{ product_id: string; qty: number }>(
      "SELECT product_id, SUM(qty_milli) AS qty FROM invoice_lines WHERE invoice_id = 'INV-1001-S-2' AND product_id IN ('A', 'B') GROUP BY product_id",
    );
    for (const { product_id, qty } of out) expect(start[product_id] - after[product_id]).toBe(qty);
    // The refunds were the first invoice's; the revision starts with none.
    const [revision] = await rows<{ extra_json: string }>(
      "SELECT extra_json FROM invoices WHERE id = 'INV-1001-S-2'",
    );
    expect(JSON.parse(revision.extra_json)).not.toHaveProperty("refunded_minor");
  });
});

describe("what an amendment refuses", () => {
  it.each<[string, () => Promise<AmendItem[]>]>([
    [
      "the same lines again",
      async () => [
        { product_id: "A", qty: 3, price: 100 },
        { product_id: "B", qty: 1, price: 50, modifiers: [{ id: "X", name: "بارد", price: 0 }] },
      ],
    ],
    [
      "the lines as shown after a partial return",
      async () => {
        const [lineA] = await lineIds("INV-1001-N");
        await act("returnLine", {
          invoice_id: "INV-1001-N",
          line_id: lineA,
          qty: 1,
          reason: "تالف",
        });
        return shownItems("INV-1001-N");
      },
    ],
    [
      "the lines as shown after a line was returned in full",
      async () => {
        const [, lineB] = await lineIds("INV-1001-N");
        await act("returnLine", {
          invoice_id: "INV-1001-N",
          line_id: lineB,
          qty: 1,
          reason: "تالف",
        });
        return shownItems("INV-1001-N");
      },
    ],
    [
      "modifiers written in another key order",
      async () => [
        { product_id: "A", qty: 3, price: 100 },
        { product_id: "B", qty: 1, price: 50, modifiers: [{ price: 0, name: "بارد", id: "X" }] },
      ],
    ],
  ])("answers NO_CHANGE for %s", async (_case, items) => {
    await sell("INV-1001-N", [
      { product_id: "A", qty: 3, price: 100 },
      { product_id: "B", qty: 1, price: 50, modifiers: [{ id: "X", name: "بارد", price: 0 }] },
    ]);
    const sent = await items();
    const before = await saleRowCounts(db);
    expect(await refusal(amend("INV-1001-N", sent))).toEqual({
      code: "NO_CHANGE",
      message: "لم يتغيّر شيء في الفاتورة",
    });
    expect(await saleRowCounts(db)).toEqual(before);
  });

  it("takes other modifiers as a change", async () => {
    await sell("INV-1001-N", [
      { product_id: "B", qty: 1, price: 50, modifiers: [{ id: "X", name: "بارد", price: 0 }] },
    ]);
    const answer = await amend("INV-1001-N", [
      { product_id: "B", qty: 1, price: 50, modifiers: [{ id: "Y", name: "بدون ثلج", price: 0 }] },
    ]);
    expect(answer.invoice.items[0].modifiers).toEqual([{ id: "Y", name: "بدون ثلج", price: 0 }]);
  });

  it.each<[string, (() => Promise<void>) | null, string, AmendItem[], string, string]>([
    [
      "no lines",
      null,
      "INV-1001-R",
      [],
      "EMPTY_CART",
      "الفاتورة بلا أصناف. لإلغائها استخدم زر الإلغاء.",
    ],
    [
      "only lines of quantity 0",
      null,
      "INV-1001-R",
      [{ product_id: "A", qty: 0, price: 100 }],
      "EMPTY_CART",
      "الفاتورة بلا أصناف. لإلغائها استخدم زر الإلغاء.",
    ],
    [
      "an unknown invoice",
      null,
      "INV-NONE",
      [{ product_id: "A", qty: 1, price: 100 }],
      "NOT_FOUND",
      "الفاتورة غير موجودة",
    ],
    [
      "a voided invoice",
      async () =>
        void (await act("mutateInvoice", {
          id: "INV-1001-R",
          action: "void",
          upd: { void_reason: "خطأ" },
        })),
      "INV-1001-R",
      [{ product_id: "A", qty: 1, price: 100 }],
      "VOID",
      "الفاتورة ملغاة أو عُدّلت من قبل",
    ],
    [
      "a version amended before",
      async () => void (await amend("INV-1001-R", [{ product_id: "A", qty: 4, price: 100 }])),
      "INV-1001-R",
      [{ product_id: "A", qty: 1, price: 100 }],
      "VOID",
      "الفاتورة ملغاة أو عُدّلت من قبل",
    ],
    [
      "a revision id already taken by another invoice",
      async () => void (await sell("INV-1001-R-2", [{ product_id: "B", qty: 1, price: 50 }])),
      "INV-1001-R",
      [{ product_id: "A", qty: 1, price: 100 }],
      "ID_CONFLICT",
      "رقم النسخة المعدّلة مستخدم",
    ],
    [
      "a line of an unknown product, found only while posting",
      null,
      "INV-1001-R",
      [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "ZZ", name: "مجهول", qty: 1, price: 5 },
      ],
      "PRODUCT_NOT_FOUND",
      "الصنف غير موجود: مجهول",
    ],
    [
      "a quantity too small to count",
      null,
      "INV-1001-R",
      [{ product_id: "A", name: "شاورما", qty: 0.0001, price: 100 }],
      "INVALID_QTY",
      "كمية غير صحيحة: شاورما",
    ],
    // Read as 0, a mistyped quantity would silently take the line out of the invoice.
    [
      "a quantity that is no number",
      null,
      "INV-1001-R",
      [
        { product_id: "A", name: "شاورما", qty: 1, price: 100 },
        { product_id: "B", name: "كولا", qty: "abc", price: 50 },
      ],
      "INVALID_QTY",
      "كمية غير صحيحة: كولا",
    ],
    [
      "a price that is no number",
      null,
      "INV-1001-R",
      [{ product_id: "A", name: "شاورما", qty: 1, price: "abc" }],
      "INVALID_PRICE",
      "سعر غير صحيح: شاورما",
    ],
    [
      "a price beyond exact integers",
      null,
      "INV-1001-R",
      [{ product_id: "A", name: "شاورما", qty: 1, price: 1e17 }],
      "INVALID_PRICE",
      "سعر غير صحيح: شاورما",
    ],
  ])(
    "refuses %s and leaves the invoices as they were",
    async (_case, prepare, id, items, code, message) => {
      await sell("INV-1001-R", [{ product_id: "A", qty: 2, price: 100 }], { payment: "debt" });
      await prepare?.();
      const before = await saleRowCounts(db);
      const invoices = await rows("SELECT * FROM invoices ORDER BY id");
      expect(await refusal(amend(id, items))).toEqual({ code, message });
      expect(await saleRowCounts(db)).toEqual(before);
      expect(await rows("SELECT * FROM invoices ORDER BY id")).toEqual(invoices);
    },
  );
});

describe("offers on an amendment", () => {
  beforeEach(async () => {
    const early = { user_id: "OWNER", now: () => "2026-03-01T08:00:00.000Z" };
    await act(
      "addOffer",
      {
        kind: "combo",
        name: "وجبة مع مشروب",
        rule: {
          items: [
            { product_id: "A", qty: 1 },
            { product_id: "B", qty: 1 },
          ],
          price: 120,
        },
      },
      early,
    );
    // Made after the sale: it never applies to that sale, even when amended while it runs.
    await act(
      "addOffer",
      {
        kind: "price",
        name: "كولا بنصف السعر",
        rule: { product_id: "B", percent: 50 },
        starts_at: "2026-03-01T08:45:00.000Z",
      },
      { user_id: "OWNER", now: () => "2026-03-01T08:45:00.000Z" },
    );
  });

  it("gives an added combo product the combo's saving at the sale's time, beside the manual discount", async () => {
    const sale = await sell("INV-1001-O", [{ product_id: "A", qty: 1, price: 100 }], {
      disc_amt: 10,
      offers_minor: 0,
    });
    expect(sale.invoice.total).toBe(90);

    const answer = await amend("INV-1001-O", [
      { product_id: "A", qty: 1, price: 100 },
      { product_id: "B", qty: 1, price: 50 },
    ]);
    expect(answer.invoice).toMatchObject({
      disc_amt: 40,
      manual_disc: 10,
      total: 110,
      offers: [{ kind: "combo", name: "وجبة مع مشروب", amount_minor: 3_000 }],
    });
    expect(answer.difference).toBe(20);
  });

  it("drops the offers from a revision that no longer earns them", async () => {
    await sell(
      "INV-1001-P",
      [
        { product_id: "A", qty: 1, price: 100 },
        { product_id: "B", qty: 1, price: 50 },
      ],
      { offers_minor: 3_000 },
    );
    const answer = await amend("INV-1001-P", [{ product_id: "A", qty: 1, price: 100 }]);
    expect(answer.invoice).toMatchObject({ disc_amt: 0, total: 100 });
    expect(answer.invoice.offers).toBeUndefined();
    expect(answer.invoice.manual_disc).toBeUndefined();
  });
});

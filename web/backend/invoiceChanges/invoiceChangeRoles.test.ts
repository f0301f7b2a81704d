import { describe, expect, it } from "vitest";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { OWNER_PIN, startSetUpBackend } from "../testing/backendHarness";

const OWNER_ONLY = { ok: false, code: "FORBIDDEN", message: "هذه العملية لصاحب المحل فقط" };

describe("who may change a posted invoice", () => {
  it("lets a cashier amend but not void or return; the owner may do both", async () => {
    const test = await startSetUpBackend();
    const cashier = await test.call("auth.addCashier", { name: "ريم", pin: "5555" });
    await test.call("auth.login", { user_id: cashier.id, pin: "5555" });
    const db = (action: string, payload: unknown) => test.invoke("db", { action, payload });

    const sale = await db("completeSaleFast", {
      invoice: { id: "INV-1001-R0L", payment: "cash" },
      items: [{ product_id: null, name: "خدمة", qty: 2, price: 25 }],
    });
    expect(sale).toMatchObject({ ok: true, data: { invoice: { total: 50 } } });
    const [line] = (sale as { data: { invoice: InvoiceRecord } }).data.invoice.items;

    expect(
      await db("mutateInvoice", { id: "INV-1001-R0L", action: "void", upd: { void_reason: "x" } }),
    ).toEqual(OWNER_ONLY);
    expect(
      await db("returnLine", { invoice_id: "INV-1001-R0L", line_id: line.id, qty: 1, reason: "x" }),
    ).toEqual(OWNER_ONLY);
    expect(await test.query("SELECT status, total_minor FROM invoices")).toEqual([
      { status: "posted", total_minor: 5_000 },
    ]);

    const amended = await db("amendInvoice", {
      id: "INV-1001-R0L",
      items: [{ ...line, qty: 3 }],
      reason: "زاد واحدة",
    });
    expect(amended).toMatchObject({
      ok: true,
      data: {
        original_id: "INV-1001-R0L",
        difference: 25,
        invoice: { id: "INV-1001-R0L-2", total: 75 },
      },
    });
    expect(await test.query("SELECT user_id FROM audit_log WHERE action = 'amend'")).toEqual([
      { user_id: cashier.id },
    ]);

    await test.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
    expect(await db("mutateInvoice", { id: "INV-1001-R0L-2", action: "void", upd: {} })).toEqual({
      ok: false,
      code: "REASON_REQUIRED",
      message: "اكتب سبب الإلغاء",
    });
    expect(
      await db("mutateInvoice", {
        id: "INV-1001-R0L-2",
        action: "void",
        upd: { void_reason: "خطأ" },
      }),
    ).toMatchObject({
      ok: true,
      data: { id: "INV-1001-R0L-2", status: "void" },
    });
  });
});

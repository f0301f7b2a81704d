import { DomainError } from "../../domain/errors";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { kitchenItems } from "../../domain/kitchen/kitchenItems";
import { numberOrNaN } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { amendInvoice } from "./amendInvoice";
import { amendmentByRequest } from "./amendmentByRequest";
import { returnLine } from "./returnLine";
import { voidInvoice } from "./voidInvoice";
import { invoiceExtra } from "../invoices/invoiceForUi";
import { loadInvoice } from "../invoices/invoiceQueries";
import {
  amendKitchenTicket,
  cancelInvoiceTickets,
  cancelKitchenTicket,
} from "../kitchen/kitchenTickets";
import { givenText, saleLineOf } from "../sales/salePayload";
import { plainObject } from "../../domain/json";
import { defineActions } from "../actions/actionContext";
import { fromMinor, milliOrNaN } from "../../domain/money";

const VOID_ACTIONS: ReadonlySet<string> = new Set(["void", "delete"]);

async function recordOf(db: DbHandle, id: string): Promise<InvoiceRecord> {
  const record = await loadInvoice(db, id);
  if (!record) throw new Error(`invoice ${id} vanished`);
  return record;
}

export const invoiceChangeActions = defineActions({
  async mutateInvoice(
    payload: { id?: unknown; action?: unknown; upd?: unknown },
    { db, now, ctx },
  ) {
    const action = (givenText(payload.action) || "update").toLowerCase();
    if (!VOID_ACTIONS.has(action)) {
      throw new DomainError(
        "EDIT_NOT_ALLOWED",
        "الفاتورة المعتمدة لا تُكتب فوق نفسها. استخدم زر التعديل (يحفظ نسخة معدّلة)، أو الترجيع، أو الإلغاء.",
      );
    }
    const id = givenText(payload.id);
    return db.transaction(async () => {
      const voided = await voidInvoice(db, {
        invoice_id: id,
        reason: plainObject(payload.upd).void_reason,
        user_id: ctx.user_id,
        now,
      });
      // A version voided earlier, by an amendment too, must leave the live revision's ticket alone.
      if (!voided.alreadyVoid) {
        const extra = invoiceExtra(voided.invoice);
        await cancelKitchenTicket(db, givenText(extra.amend_root) || id, now);
        const tableOrderId = givenText(extra.table_order_id);
        if (tableOrderId) await cancelInvoiceTickets(db, tableOrderId, now);
      }
      return recordOf(db, id);
    });
  },

  async amendInvoice(
    payload: { id?: unknown; items?: unknown; reason?: unknown; request_id?: unknown },
    { db, now, ctx },
  ) {
    // A quantity of 0 takes the line out; a mistyped one stays in, for the line checks to refuse.
    const items = (Array.isArray(payload.items) ? payload.items : [])
      .map((line) => plainObject(line))
      .filter((item) => !(numberOrNaN(item.qty) <= 0));
    const lines = items.map((item) => ({
      ...saleLineOf(item),
      source_line_id: givenText(item.id) || null,
    }));
    const invoiceId = givenText(payload.id);
    const requestId = givenText(payload.request_id);
    return db.transaction(async () => {
      // The same request again (delivered twice, or sent again after a lost answer): what it did.
      const earlier = await amendmentByRequest(db, invoiceId, requestId);
      if (earlier) return earlier;
      const amended = await amendInvoice(db, {
        invoice_id: invoiceId,
        lines,
        reason: payload.reason,
        user_id: ctx.user_id,
        now,
        device_no: ctx.device_no,
        request_id: requestId || undefined,
      });
      const root = givenText(invoiceExtra(amended.invoice).amend_root);
      await amendKitchenTicket(db, root, amended.invoice.id, kitchenItems(items), now);
      return {
        invoice: await recordOf(db, amended.invoice.id),
        original_id: amended.original.id,
        difference: fromMinor(amended.difference_minor),
      };
    });
  },

  async returnLine(
    payload: { invoice_id?: unknown; line_id?: unknown; qty?: unknown; reason?: unknown },
    { db, now, ctx },
  ) {
    const qtyMilli = milliOrNaN(payload.qty);
    const invoiceId = givenText(payload.invoice_id);
    return db.transaction(async () => {
      const returned = await returnLine(db, {
        invoice_id: invoiceId,
        line_id: givenText(payload.line_id),
        qty_milli: qtyMilli,
        reason: payload.reason,
        user_id: ctx.user_id,
        now,
      });
      return { invoice: await recordOf(db, invoiceId), refund: fromMinor(returned.refund_minor) };
    });
  },
});

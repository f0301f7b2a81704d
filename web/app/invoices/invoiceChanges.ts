// The void and the per-line return as the invoices page asks for them, step by step.
import { dbCall } from "../../boot/desktopCall";
import { parseQty } from "../../domain/money";
import type { InvoiceItem, InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { isNotVoid } from "../../domain/sales/invoiceStatus";
import { confirmAction, promptText } from "../ui/dialogs/dialogQueue";
import { returnToast } from "./moneyTexts";
import { errorText, type Notify } from "./saveAmendment";

/** True when the invoice was voided. */
export async function voidFlow(invoice: InvoiceRecord, notify: Notify): Promise<boolean> {
  if (!isNotVoid(invoice)) {
    notify("الفاتورة ملغاة مسبقاً", "err");
    return false;
  }
  const sure = await confirmAction(
    "إلغاء الفاتورة وإرجاع مخزونها؟\nستبقى الفاتورة محفوظة في السجل معلَّمة «ملغاة».",
    { confirm: "إلغاء الفاتورة", danger: true },
  );
  if (!sure) return false;
  const reason = await promptText("سبب الإلغاء (مطلوب)");
  if (reason === null) return false;
  if (!reason.trim()) {
    notify("اكتب سبب الإلغاء", "err");
    return false;
  }
  try {
    // The backend gives the stock back itself; it reads only the id, the action and the reason.
    await dbCall("mutateInvoice", {
      id: invoice.id,
      action: "void",
      upd: { void_reason: reason.trim() },
    });
    notify("تم إلغاء الفاتورة وإرجاع المخزون");
    return true;
  } catch (error) {
    notify(errorText(error, "فشل إلغاء الفاتورة"), "err");
    return false;
  }
}

/** The invoice after the return, or null; the toast says what happens to the money. */
export async function returnFlow(
  invoice: InvoiceRecord,
  item: InvoiceItem,
  notify: Notify,
): Promise<InvoiceRecord | null> {
  const answer = await promptText(`كمية الترجيع من ${item.name}`, String(item.qty), "decimal");
  if (answer === null) return null;
  // Asking for more than is left returns what is left.
  const qty = Math.min(parseQty(answer), item.qty);
  if (!(qty > 0)) {
    notify("كمية غير صحيحة", "err");
    return null;
  }
  const reason = await promptText("سبب الترجيع (مطلوب)");
  if (reason === null) return null;
  if (!reason.trim()) {
    notify("اكتب سبب الترجيع", "err");
    return null;
  }
  try {
    const result = await dbCall("returnLine", {
      invoice_id: invoice.id,
      line_id: item.id,
      qty,
      reason: reason.trim(),
    });
    notify(returnToast(invoice.payment, Number(result.refund)));
    return result.invoice;
  } catch (error) {
    notify(errorText(error, "فشل الترجيع"), "err");
    return null;
  }
}

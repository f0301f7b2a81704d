// Sends an amendment, says what happens to the money, and asks for the new revision's receipt.
import { dbCall, desktopCall } from "../../boot/desktopCall";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { ToastType } from "../ui/useToast";
import type { AmendLine } from "./amendLines";
import { amendmentToast } from "./moneyTexts";

export type Notify = (text: string, type?: ToastType) => void;

export function errorText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : "";
  return message || fallback;
}

/** A failure of the amendment itself reaches the caller, which keeps the editor open. */
export async function saveAmendment(
  invoice: InvoiceRecord,
  items: readonly AmendLine[],
  notify: Notify,
) {
  const answer = await dbCall("amendInvoice", { id: invoice.id, items: items as never });
  const revision = answer.invoice;
  notify(amendmentToast(invoice.payment, Number(answer.difference), revision.id));
  desktopCall("print.afterAmend", { invoice_id: revision.id }).catch((error: unknown) =>
    notify(`التعديل محفوظ، لكن تعذّرت الطباعة: ${errorText(error, "تعذّرت الطباعة")}`, "err"),
  );
  return answer;
}

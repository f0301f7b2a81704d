// Words the invoice screens show for stored values.
import { countedText, INVOICES } from "../../domain/countedNoun";
import { leftToRight } from "../../domain/isolates";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { AppShop } from "../root/appData";

export const PAYMENT_LABELS: Readonly<Record<string, string>> = {
  cash: "نقدي",
  card: "بطاقة",
  wallet: "محفظة",
  debt: "آجل",
};

export function paymentLabel(payment: unknown): string {
  const key = String(payment ?? "");
  return PAYMENT_LABELS[key] ?? key;
}

function text(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

/** "<days>: <start> - <end>" when the shop set a start or an end of its hours, else "". */
export function workingHoursLine(shop: AppShop | null): string {
  const start = text(shop?.working_hours_start);
  const end = text(shop?.working_hours_end);
  if (!start && !end) return "";
  const days = text(shop?.working_days) || "أوقات العمل";
  // The range reads from its start, as it does written left to right.
  return `${days}: ${leftToRight(`${start || "--:--"} - ${end || "--:--"}`)}`;
}

/** Under the list: how many it shows of how many match; null when none match (the list is empty). */
export function invoiceCountText(
  shown: number,
  matching: number,
  searching: boolean,
): string | null {
  if (matching === 0) return null;
  const count = countedText(matching, INVOICES);
  const text = shown < matching ? `${shown.toLocaleString("en-US")} من ${count}` : count;
  return searching ? `البحث: ${text}` : text;
}

/** The list's place when no invoice is there to show. */
export const emptyInvoicesText = (searching: boolean): string =>
  searching ? "لا فواتير تطابق البحث" : "لا فواتير بعد. كل بيعة تُحفظ تظهر هنا.";

/**
 * What the returns of an invoice moved, under its total: given back in cash or off the account,
 * or taken when a lapsed offer left the rest dearer; null when no return moved money.
 */
export function refundLine(
  invoice: Pick<InvoiceRecord, "refunded" | "payment">,
): { label: string; amount: number } | null {
  const refunded = invoice.refunded;
  if (typeof refunded !== "number" || !Number.isFinite(refunded) || refunded === 0) return null;
  const account = invoice.payment === "debt";
  if (refunded > 0)
    return { label: account ? "خُصم من حسابه بالترجيع" : "أُرجع للزبون", amount: refunded };
  return {
    label: account ? "أُضيف إلى حسابه بالترجيع" : "قُبض من الزبون بالترجيع",
    amount: -refunded,
  };
}

// Words the invoice screens show for stored values.
import { leftToRight } from "../../domain/isolates";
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

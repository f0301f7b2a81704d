// What the cashier is told to do with the money after an amendment or a return.
import { round2 } from "../../domain/money";
import { formatMoney } from "../format/format";

const MINUS = "−";

function accountUpdate(change: number): string {
  return `تحدّث حساب الزبون (${change > 0 ? "+" : MINUS}${formatMoney(Math.abs(change))})`;
}

/** The toast after a saved amendment; `difference` is new total − old total in pounds. */
export function amendmentToast(payment: string, difference: number, newId: string): string {
  const d = Number.isFinite(difference) ? round2(difference) : 0;
  if (d !== 0 && payment === "debt") return `حُفظ التعديل، و${accountUpdate(d)}`;
  if (d > 0) return `حُفظ التعديل. اقبض ${formatMoney(d)} من الزبون`;
  if (d < 0) return `حُفظ التعديل. أرجع ${formatMoney(-d)} للزبون`;
  return `حُفظ التعديل: ${newId}`;
}

/**
 * The toast after a return; `refund` is old total − new total in pounds, below 0 when a lapsed
 * offer makes what is kept dearer. A credit sale's refund, either way, is booked on the
 * customer's account, so the cashier hands over or collects nothing.
 */
export function returnToast(payment: string, refund: number): string {
  const done = "تم الترجيع وتعديل المبيعات والمخزون";
  const r = Number.isFinite(refund) ? round2(refund) : 0;
  if (r !== 0 && payment === "debt") return `${done}، و${accountUpdate(-r)}`;
  if (r > 0) return `${done}. أرجع ${formatMoney(r)} للزبون`;
  if (r < 0) return `${done}. اقبض ${formatMoney(-r)} من الزبون`;
  return done;
}

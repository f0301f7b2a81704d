// The small text helpers that turn an invoice into receipt lines.
import { isPlainObject, plainObject } from "../../../domain/json";
import { readNumber, roundHalfUp } from "../../../domain/numbers";
import { ORDER_TYPE_LABELS, type OrderType } from "../../../domain/orderTypes";
import type { ReceiptInvoice } from "./receiptDocument";
import { wallClock } from "../../../domain/localTime";

const amountFormat = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

/** Whole pounds with en-US grouping; anything that is not a number prints as 0. */
export function formatAmount(value: unknown): string {
  return amountFormat.format(roundHalfUp(readNumber(value)));
}

/** An integer as it is, otherwise up to three decimals without trailing zeros. */
export function formatQty(value: unknown): string {
  const qty = readNumber(value);
  if (Number.isInteger(qty)) return String(qty);
  return qty.toFixed(3).replace(/0+$/, "").replace(/\.$/, "");
}

export const PAYMENT_LABELS: Readonly<Record<string, string>> = {
  cash: "نقدي",
  card: "بطاقة",
  wallet: "محفظة",
  debt: "آجل",
};

export function paymentLabel(payment: unknown): string {
  const key = payment == null ? "" : String(payment);
  return Object.hasOwn(PAYMENT_LABELS, key) ? PAYMENT_LABELS[key] : key;
}

const isSet = (value: unknown) => value !== undefined && value !== null && value !== "";
const VOID_STATUSES = new Set(["void", "cancelled", "canceled"]);

export function invoiceBanner(invoice: ReceiptInvoice): string {
  if (isSet(invoice.amended_by)) return "نسخة سابقة — عُدّلت";
  if (VOID_STATUSES.has(String(invoice.status ?? "").toLowerCase())) return "فاتورة ملغاة";
  return "";
}

export function amendsNote(invoice: ReceiptInvoice): string {
  return isSet(invoice.amends_number) ? `تعديل للفاتورة ${invoice.amends_number}` : "";
}

export function orderTitle(invoice: ReceiptInvoice): string {
  if (!isSet(invoice.order_no)) return "";
  const title = `طلب ${invoice.order_no}`;
  if (isSet(invoice.table_no)) return `${title} · طاولة ${invoice.table_no}`;
  const type = invoice.order_type;
  if (typeof type === "string" && Object.hasOwn(ORDER_TYPE_LABELS, type)) {
    return `${title} · ${ORDER_TYPE_LABELS[type as OrderType]}`;
  }
  return title;
}

/** Extras as "+ name", then the kitchen notes after "ملاحظة: ", all on one line. */
export function modifiersText(modifiers: unknown): string {
  const list = Array.isArray(modifiers) ? modifiers : [];
  const named = list.filter(
    (m): m is { name: string; note?: unknown } => isPlainObject(m) && typeof m.name === "string",
  );
  const parts = named.filter((m) => m.note !== true).map((m) => `+ ${m.name}`);
  const notes = named.filter((m) => m.note === true).map((m) => m.name);
  if (notes.length > 0) parts.push(`ملاحظة: ${notes.join("، ")}`);
  return parts.join(" ");
}

export interface AmountRow {
  label: string;
  amount: number;
}

/** One row per offer that gave something, then the manual part of the discount. */
export function discountLines(invoice: ReceiptInvoice): AmountRow[] {
  const discount = readNumber(invoice.disc_amt);
  const offers = (Array.isArray(invoice.offers) ? invoice.offers : [])
    .map((offer) => plainObject(offer))
    .map((offer) => ({ label: `عرض: ${offer.name ?? ""}`, amount: readNumber(offer.amount) }))
    .filter((row) => row.amount > 0);
  if (offers.length === 0) return [{ label: "الخصم", amount: discount }];
  const beyondOffers = discount - offers.reduce((sum, row) => sum + row.amount, 0);
  const manual = isSet(invoice.manual_disc) ? readNumber(invoice.manual_disc) : beyondOffers;
  return [...offers, { label: "الخصم", amount: Math.max(0, Math.min(manual, beyondOffers)) }];
}

const two = (n: number) => String(n).padStart(2, "0");

/** "YYYY/MM/DD HH:MM" in the device's time zone; the given moment when the text is absent or unreadable. */
export function receiptDateTime(createdAt: unknown, now: Date): string {
  const parsed = typeof createdAt === "string" && createdAt ? new Date(createdAt) : null;
  const at = wallClock(parsed && !Number.isNaN(parsed.getTime()) ? parsed : now);
  const date = `${at.getUTCFullYear()}/${two(at.getUTCMonth() + 1)}/${two(at.getUTCDate())}`;
  return `${date} ${two(at.getUTCHours())}:${two(at.getUTCMinutes())}`;
}

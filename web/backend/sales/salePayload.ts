/** Reading the sales screen's `completeSaleFast` payload, in pounds and units, into stored units. */
import { plainObject } from "../../domain/json";
import { DomainError } from "../../domain/errors";
import { isoTimeFromText } from "../../domain/sales/offerTime";
import { milliOrNaN, minorOrNaN } from "../../domain/money";
import type { SaleLine } from "./postSale";

export const PAYMENT_METHODS = ["cash", "card", "wallet", "debt"] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

export interface SalePayload {
  invoice?: unknown;
  items?: unknown;
  client?: unknown;
  debt_txn?: unknown;
  table_order?: unknown;
  loyalty_client_upd?: unknown;
  [ignored: string]: unknown;
}

export type Loose = Record<string, unknown>;

export const givenText = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

export function salePayment(value: unknown): PaymentMethod {
  const payment = givenText(value) || "cash";
  if (!(PAYMENT_METHODS as readonly string[]).includes(payment)) {
    throw new DomainError("INVALID_PAYMENT", "طريقة الدفع غير مدعومة في نسخة الجهاز");
  }
  return payment as PaymentMethod;
}

/** The invoice's time as ISO UTC; the action's time when none is given, refused when it is no date. */
export function invoiceTime(value: unknown, now: string): string {
  if (value === undefined || value === null || value === "") return now;
  const iso = isoTimeFromText(value);
  if (iso === null) throw new DomainError("INVALID", "التاريخ غير صحيح");
  return iso;
}

/** The cart lines: the payload's `items`, else the invoice's own. */
export function saleItems(payload: SalePayload, invoice: Loose): Loose[] {
  const items = Array.isArray(payload.items)
    ? payload.items
    : Array.isArray(invoice.items)
      ? invoice.items
      : [];
  return items.map((item) => plainObject(item));
}

const textOrNull = (value: unknown): string | null => givenText(value) || null;

/** A cart line as a sale line; its cost is the product's, never the screen's. A mistyped number stays NaN, which the line checks refuse. */
export function saleLineOf(item: Loose): SaleLine {
  return {
    product_id: textOrNull(item.product_id),
    name: givenText(item.name),
    code: textOrNull(item.code),
    unit: textOrNull(item.unit),
    modifiers: Array.isArray(item.modifiers) ? item.modifiers : [],
    qty_milli: milliOrNaN(item.qty),
    unit_price_minor: minorOrNaN(item.price),
  };
}

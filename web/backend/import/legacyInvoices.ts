/** The export's invoices as rows: numbered by time, voids kept void, lines net of returns. */
import { DomainError } from "../../domain/errors";
import { numberOrNull } from "../../domain/numbers";
import type { LegacyObject } from "./legacyExport";
import { idOf, isoOr, milliOf, minorOf } from "./legacyValues";
import { plainObject } from "../../domain/json";

export const FIRST_INVOICE_NUMBER = 1001;
const VOID_STATUSES = new Set(["void", "cancelled", "canceled"]);
const PAYMENTS = new Set(["cash", "card", "wallet", "debt"]);
const OLD_VOID_REASON = "ملغاة في النظام القديم";

export interface LegacyInvoiceRow {
  id: string;
  number: number;
  status: "posted" | "void";
  payment: string;
  client_id: string | null;
  sub_total_minor: number;
  discount_minor: number;
  vat_rate_pct: number;
  vat_minor: number;
  rounding_step_minor: number;
  rounding_minor: number;
  total_minor: number;
  profit_minor: number;
  notes: string | null;
  created_at: string;
  voided_at: string | null;
  void_reason: string | null;
  extra_json: string;
}

export interface LegacyLineRow {
  id: string;
  invoice_id: string;
  position: number;
  product_id: string | null;
  name: string;
  code: string | null;
  unit: string | null;
  modifiers_json: string;
  qty_milli: number;
  returned_qty_milli: number;
  unit_price_minor: number;
  unit_cost_minor: number;
}

export interface LegacyInvoices {
  invoices: LegacyInvoiceRow[];
  lines: LegacyLineRow[];
  voided: number;
}

export function recordFailure(kind: string, id: string, reason: string): DomainError {
  return new DomainError("INVALID_FILE", `تعذّر نقل ${kind} «${id}»: ${reason}`);
}

const textOrNull = (value: unknown): string | null =>
  value === undefined || value === null ? null : String(value);

/** Hundredths or thousandths that fit the columns; the invoice is refused otherwise. */
function checked(id: string, values: Record<string, number>): void {
  for (const value of Object.values(values)) {
    if (!Number.isSafeInteger(value)) throw recordFailure("الفاتورة", id, "مبلغ أو كمية غير صحيحة");
  }
}

function lineRows(
  invoiceId: string,
  items: unknown,
  products: ReadonlySet<string>,
): LegacyLineRow[] {
  const rows: LegacyLineRow[] = [];
  (Array.isArray(items) ? items : []).forEach((value, position) => {
    const item = plainObject<LegacyObject>(value);
    const returned = Math.max(0, milliOf(item.returned_qty));
    const quantity = milliOf(item.qty) + returned;
    if (quantity <= 0) return;
    const productId = idOf(item.product_id);
    const row: LegacyLineRow = {
      id: globalThis.crypto.randomUUID(),
      invoice_id: invoiceId,
      position,
      product_id: productId !== null && products.has(productId) ? productId : null,
      name: typeof item.name === "string" ? item.name : item.name == null ? "" : String(item.name),
      code: textOrNull(item.code),
      unit: textOrNull(item.unit),
      modifiers_json: JSON.stringify(Array.isArray(item.modifiers) ? item.modifiers : []),
      qty_milli: quantity,
      returned_qty_milli: Math.min(returned, quantity),
      unit_price_minor: Math.max(0, minorOf(item.price)),
      unit_cost_minor: Math.max(0, minorOf(item.buy)),
    };
    checked(invoiceId, {
      qty: row.qty_milli,
      price: row.unit_price_minor,
      cost: row.unit_cost_minor,
    });
    rows.push(row);
  });
  return rows;
}

/**
 * The invoices that have an id, oldest first by the instant their time names (file order on
 * ties), numbered from 1001; a repeated id refuses the file.
 */
export function legacyInvoiceRows(
  records: readonly LegacyObject[],
  clients: ReadonlySet<string>,
  products: ReadonlySet<string>,
  now: string,
): LegacyInvoices {
  const dated = records
    .map((record) => ({ record, id: idOf(record.id), at: isoOr(record.created_at, now) }))
    .filter((entry): entry is { record: LegacyObject; id: string; at: string } => entry.id !== null)
    .map((entry) => ({ ...entry, instant: Date.parse(entry.at) }));
  dated.sort((a, b) => a.instant - b.instant);

  const seen = new Set<string>();
  const result: LegacyInvoices = { invoices: [], lines: [], voided: 0 };
  dated.forEach(({ record, id, at }, index) => {
    if (seen.has(id)) throw recordFailure("الفاتورة", id, "رقمها مكرر في الملف");
    seen.add(id);
    const isVoid = VOID_STATUSES.has(String(record.status ?? "").toLowerCase());
    const filePayment = record.payment;
    const payment =
      typeof filePayment === "string" && PAYMENTS.has(filePayment) ? filePayment : "cash";
    const clientId = idOf(record.client_id);
    const extra: LegacyObject = {};
    if (record.client_name !== undefined) extra.client_name = record.client_name;
    if (record.client_phone !== undefined) extra.client_phone = record.client_phone;
    if (payment !== filePayment && filePayment !== undefined && filePayment !== null) {
      extra.legacy_payment = String(filePayment);
    }
    extra.imported = true;
    const row: LegacyInvoiceRow = {
      id,
      number: FIRST_INVOICE_NUMBER + index,
      status: isVoid ? "void" : "posted",
      payment,
      client_id: clientId !== null && clients.has(clientId) ? clientId : null,
      sub_total_minor: minorOf(record.sub_total ?? record.total),
      discount_minor: minorOf(record.disc_amt),
      vat_rate_pct: numberOrNull(record.vat_rate) ?? 0,
      vat_minor: minorOf(record.vat_amt),
      rounding_step_minor: minorOf(record.rounding_step),
      rounding_minor: minorOf(record.rounding_amount),
      total_minor: minorOf(record.total),
      profit_minor: minorOf(record.profit),
      notes: textOrNull(record.notes),
      created_at: at,
      voided_at: isVoid ? isoOr(record.voided_at, at) : null,
      void_reason: isVoid ? (textOrNull(record.void_reason) ?? OLD_VOID_REASON) : null,
      extra_json: JSON.stringify(extra),
    };
    checked(id, {
      sub: row.sub_total_minor,
      discount: row.discount_minor,
      vat: row.vat_minor,
      step: row.rounding_step_minor,
      rounding: row.rounding_minor,
      total: row.total_minor,
      profit: row.profit_minor,
    });
    result.invoices.push(row);
    result.lines.push(...lineRows(id, record.items, products));
    if (isVoid) result.voided++;
  });
  return result;
}

/** Maps stored invoice rows to the `InvoiceRecord` the screens, receipts and tills use. */
import type { InvoiceItem, InvoiceRecord, InvoiceStatus } from "../../domain/sales/invoiceRecord.types";
import { recordedOffers } from "../../domain/sales/offerRecords";
import { fromMilli, fromMinor } from "../../domain/money";
import { parseJsonObject, parseStoredJson } from "../../domain/json";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";

/** The record's own fields; an extra key of the same name never shows through. */
const RECORD_FIELDS = [
  "id", "number", "merchant_id", "client_id", "items", "sub_total", "disc_pct", "disc_amt", "vat_rate",
  "vat_amt", "total_before_rounding", "rounding_step", "rounding_amount", "total", "profit", "notes",
  "payment", "status", "created_by_name", "created_at", "voided_at", "void_reason", "offers", "manual_disc",
] as const;

export function invoiceExtra(row: Pick<InvoiceRow, "extra_json">): Record<string, unknown> {
  return parseJsonObject(row.extra_json);
}

export function invoiceStatus(row: InvoiceRow, lines: InvoiceLineRow[]): InvoiceStatus {
  if (row.status === "void") return "void";
  if (lines.length > 0 && lines.every((line) => line.returned_qty_milli >= line.qty_milli)) return "returned";
  if (row.payment === "debt") return "debt";
  return "paid";
}

function itemForUi(line: InvoiceLineRow): InvoiceItem {
  const modifiers = parseStoredJson(line.modifiers_json);
  return {
    id: line.id,
    ...(line.product_id ? { product_id: line.product_id } : {}),
    code: line.code ?? "",
    name: line.name,
    ...(line.unit ? { unit: line.unit } : {}),
    qty: fromMilli(line.qty_milli - line.returned_qty_milli),
    returned_qty: fromMilli(line.returned_qty_milli),
    price: fromMinor(line.unit_price_minor),
    buy: fromMinor(line.unit_cost_minor),
    modifiers: Array.isArray(modifiers) ? modifiers : [],
  };
}

export function invoiceForUi(row: InvoiceRow, lines: InvoiceLineRow[]): InvoiceRecord {
  const extra = invoiceExtra(row);
  const offers = recordedOffers(extra);
  const record: Record<string, unknown> = { ...extra };
  for (const field of RECORD_FIELDS) delete record[field];
  const status = invoiceStatus(row, lines);
  const vatRate = Number(row.vat_rate_pct);
  return {
    ...record,
    id: row.id,
    number: row.number,
    merchant_id: "local",
    ...(row.client_id ? { client_id: row.client_id } : {}),
    items: lines.map(itemForUi),
    sub_total: fromMinor(row.sub_total_minor),
    disc_pct: 0,
    disc_amt: fromMinor(row.discount_minor),
    vat_rate: Number.isFinite(vatRate) ? vatRate : 0,
    vat_amt: fromMinor(row.vat_minor),
    total_before_rounding: fromMinor(row.total_minor - row.rounding_minor),
    rounding_step: fromMinor(row.rounding_step_minor),
    rounding_amount: fromMinor(row.rounding_minor),
    total: fromMinor(row.total_minor),
    profit: fromMinor(row.profit_minor),
    notes: row.notes ?? "",
    payment: row.payment,
    status,
    ...(typeof row.created_by_name === "string" ? { created_by_name: row.created_by_name } : {}),
    created_at: row.created_at,
    ...(status === "void" ? { voided_at: row.voided_at, void_reason: row.void_reason } : {}),
    ...(offers.length > 0
      ? {
          offers: offers.map((offer) => ({ ...offer, amount: fromMinor(offer.amount_minor) })),
          manual_disc: fromMinor(extra.manual_discount_minor),
        }
      : {}),
  };
}

/** Maps stored invoice rows to the `InvoiceRecord` the screens, receipts and tills use. */
import type {
  InvoiceItem,
  InvoiceRecord,
  InvoiceStatus,
} from "../../domain/sales/invoiceRecord.types";
import { recordedOffers } from "../../domain/sales/offerRecords";
import { fromMilli, fromMinor } from "../../domain/money";
import { parseJsonObject, parseStoredJson } from "../../domain/json";
import type { InvoiceLineRow, InvoiceRow } from "./invoiceRows";

/** The record's own fields; an extra key of the same name never shows through. */
const RECORD_FIELDS = [
  "id",
  "number",
  "merchant_id",
  "client_id",
  "items",
  "sub_total",
  "disc_pct",
  "disc_amt",
  "vat_rate",
  "vat_amt",
  "total_before_rounding",
  "rounding_step",
  "rounding_amount",
  "total",
  "profit",
  "notes",
  "payment",
  "status",
  "created_by_name",
  "created_at",
  "voided_at",
  "void_reason",
  "offers",
  "manual_disc",
  "refunded",
] as const;

/** The extra key that sums what the returns of an invoice gave back, in minor units. */
export const REFUNDED_KEY = "refunded_minor";

export function invoiceExtra(row: Pick<InvoiceRow, "extra_json">): Record<string, unknown> {
  return parseJsonObject(row.extra_json);
}

export function invoiceStatus(row: InvoiceRow, lines: InvoiceLineRow[]): InvoiceStatus {
  if (row.status === "void") return "void";
  if (lines.length > 0 && lines.every((line) => line.returned_qty_milli >= line.qty_milli))
    return "returned";
  if (row.payment === "debt") return "debt";
  return "paid";
}

function itemForUi(line: InvoiceLineRow): InvoiceItem {
  const modifiers = line.modifiers_json === "[]" ? [] : parseStoredJson(line.modifiers_json);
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
  const manualDiscount = extra.manual_discount_minor;
  const refunded = extra[REFUNDED_KEY];
  // The extras' own fresh object, without the record's fields, then those fields in their order.
  const record = extra;
  for (const field of RECORD_FIELDS) delete record[field];
  const status = invoiceStatus(row, lines);
  const vatRate = Number(row.vat_rate_pct);
  record.id = row.id;
  record.number = row.number;
  record.merchant_id = "local";
  if (row.client_id) record.client_id = row.client_id;
  record.items = lines.map(itemForUi);
  record.sub_total = fromMinor(row.sub_total_minor);
  record.disc_pct = 0;
  record.disc_amt = fromMinor(row.discount_minor);
  record.vat_rate = Number.isFinite(vatRate) ? vatRate : 0;
  record.vat_amt = fromMinor(row.vat_minor);
  record.total_before_rounding = fromMinor(row.total_minor - row.rounding_minor);
  record.rounding_step = fromMinor(row.rounding_step_minor);
  record.rounding_amount = fromMinor(row.rounding_minor);
  record.total = fromMinor(row.total_minor);
  record.profit = fromMinor(row.profit_minor);
  record.notes = row.notes ?? "";
  record.payment = row.payment;
  record.status = status;
  if (typeof row.created_by_name === "string") record.created_by_name = row.created_by_name;
  record.created_at = row.created_at;
  if (status === "void") {
    record.voided_at = row.voided_at;
    record.void_reason = row.void_reason;
  }
  if (offers.length > 0) {
    record.offers = offers.map((offer) => ({ ...offer, amount: fromMinor(offer.amount_minor) }));
    record.manual_disc = fromMinor(manualDiscount);
  }
  if (typeof refunded === "number" && Number.isFinite(refunded))
    record.refunded = fromMinor(refunded);
  return record as unknown as InvoiceRecord;
}

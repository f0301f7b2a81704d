/** An invoice as screens, receipts and linked tills see it: display units, lines, offers. */
import type { RecordedOffer } from "./offerTypes";

export type InvoiceStatus = "void" | "returned" | "debt" | "paid";

export interface InvoiceItem {
  id: string;
  product_id?: string;
  code: string;
  name: string;
  unit?: string;
  /** What is left after returns. */
  qty: number;
  returned_qty: number;
  price: number;
  buy: number;
  modifiers: unknown[];
}

export interface InvoiceOffer extends RecordedOffer {
  amount: number;
}

export interface InvoiceRecord {
  /** Keys of the stored `extra_json` (client name, order number, amendment keys …). */
  [extraKey: string]: unknown;
  id: string;
  number: number;
  merchant_id: "local";
  client_id?: string;
  items: InvoiceItem[];
  sub_total: number;
  disc_pct: 0;
  disc_amt: number;
  vat_rate: number;
  vat_amt: number;
  total_before_rounding: number;
  rounding_step: number;
  rounding_amount: number;
  total: number;
  profit: number;
  notes: string;
  payment: string;
  status: InvoiceStatus;
  created_by_name?: string;
  created_at: string;
  voided_at?: string | null;
  void_reason?: string | null;
  offers?: InvoiceOffer[];
  manual_disc?: number;
  /** What the returns gave back, when any was made here. */
  refunded?: number;
}

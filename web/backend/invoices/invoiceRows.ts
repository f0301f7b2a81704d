/** Rows of `invoices` and `invoice_lines` as SQLite answers them. */

export interface InvoiceRow {
  [column: string]: unknown;
  id: string;
  number: number;
  status: string;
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
  created_by: string;
  created_at: string;
  voided_at: string | null;
  voided_by: string | null;
  void_reason: string | null;
  extra_json: string;
  /** Joined from `users`; null when the user is unknown. */
  created_by_name?: string | null;
}

export interface InvoiceLineRow {
  [column: string]: unknown;
  id: string;
  invoice_id: string;
  position: number;
  product_id: string | null;
  name: string;
  modifiers_json: string;
  qty_milli: number;
  returned_qty_milli: number;
  unit_price_minor: number;
  unit_cost_minor: number;
  code: string | null;
  unit: string | null;
}

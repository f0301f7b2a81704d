/** Clients and their debt movements as the screens see them. */
import { fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";

/** The keys stored in columns; every other key of an incoming client goes to `extra_json`. */
export const CLIENT_FIELDS: ReadonlySet<string> = new Set([
  "id", "merchant_id", "name", "phone", "created_at", "balance",
]);

export interface ClientRow {
  [column: string]: unknown;
  id: string;
  name: string;
  phone: string | null;
  created_at: string;
  extra_json: string;
  archived: number;
}

export interface ClientRecord {
  /** Keys of `extra_json`: `type`, `note`, `loyalty_points`, `visit_count`, `total_spent` … */
  [extraKey: string]: unknown;
  id: string;
  merchant_id: "local";
  name: string;
  phone: string;
  created_at: string;
}

export interface DebtTxnRow {
  [column: string]: unknown;
  id: number;
  client_id: string;
  client_name: string;
  type: "debt" | "payment" | "reversal";
  amount_minor: number;
  invoice_id: string | null;
  note: string | null;
  created_by: string;
  created_at: string;
  due_date: string | null;
}

export interface DebtTxnRecord {
  id: string;
  merchant_id: "local";
  client_id: string;
  client_name: string;
  /** A reversal shows as a debt with a negative amount. */
  type: "debt" | "payment";
  /** Pounds; a payment is positive here, so a balance is Σ amount with payments taken negative. */
  amount: number;
  note?: string;
  due_date: string | null;
  invoice_id?: string;
  created_at: string;
}

export function clientExtra(row: Pick<ClientRow, "extra_json">): Record<string, unknown> {
  return parseJsonObject(row.extra_json);
}

export function clientForUi(row: ClientRow): ClientRecord {
  return {
    ...clientExtra(row),
    id: row.id,
    merchant_id: "local",
    name: row.name,
    phone: row.phone ?? "",
    created_at: row.created_at,
  };
}

export function debtTxnForUi(row: DebtTxnRow): DebtTxnRecord {
  const payment = row.type === "payment";
  return {
    id: `DT${row.id}`,
    merchant_id: "local",
    client_id: row.client_id,
    client_name: row.client_name,
    type: payment ? "payment" : "debt",
    amount: fromMinor(payment ? -row.amount_minor : row.amount_minor),
    ...(row.note !== null ? { note: row.note } : {}),
    due_date: row.due_date ?? null,
    ...(row.invoice_id !== null ? { invoice_id: row.invoice_id } : {}),
    created_at: row.created_at,
  };
}

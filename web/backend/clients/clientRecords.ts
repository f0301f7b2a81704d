/** Clients and their debt movements as the screens see them. */
import { fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";

/** The keys stored in columns; every other key of an incoming client goes to `extra_json`. */
export const CLIENT_FIELDS: ReadonlySet<string> = new Set([
  "id",
  "merchant_id",
  "name",
  "phone",
  "created_at",
  "balance",
]);

export interface ClientRow {
  [column: string]: unknown;
  id: string;
  name: string;
  phone: string | null;
  created_at: string;
  extra_json: string;
  archived: number;
  list_seq?: number;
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

/** The columns a `ClientRecord` is made of, and the rowid that orders the list after `created_at`. */
export const CLIENT_RECORD_SELECT =
  "SELECT id, name, phone, created_at, extra_json, rowid AS list_seq FROM clients";

/** Extra keys first, the columns over them, set on the extras' own object in one pass. */
export function clientForUi(row: ClientRow): ClientRecord {
  const record = parseJsonObject(row.extra_json);
  record.id = row.id;
  record.merchant_id = "local";
  record.name = row.name;
  record.phone = row.phone ?? "";
  record.created_at = row.created_at;
  return record as ClientRecord;
}

/** The columns a `DebtTxnRecord` is made of, with the client's current name. */
export const DEBT_TXN_RECORD_SELECT =
  "SELECT d.id, d.client_id, c.name AS client_name, d.type, d.amount_minor, d.invoice_id, d.note, d.created_at, d.due_date" +
  " FROM debt_txns d JOIN clients c ON c.id = d.client_id";

export function debtTxnForUi(row: DebtTxnRow): DebtTxnRecord {
  const payment = row.type === "payment";
  const record: DebtTxnRecord = {
    id: `DT${row.id}`,
    merchant_id: "local",
    client_id: row.client_id,
    client_name: row.client_name,
    type: payment ? "payment" : "debt",
    amount: fromMinor(payment ? -row.amount_minor : row.amount_minor),
  } as DebtTxnRecord;
  if (row.note !== null) record.note = row.note;
  record.due_date = row.due_date ?? null;
  if (row.invoice_id !== null) record.invoice_id = row.invoice_id;
  record.created_at = row.created_at;
  return record;
}

/** Expenses as stored and as the screens see them. */
import { fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";

/** The keys stored in columns; every other key of an incoming expense goes to `extra_json`. */
export const EXPENSE_FIELDS: ReadonlySet<string> = new Set([
  "id",
  "merchant_id",
  "title",
  "amount",
  "category",
  "created_at",
]);

export interface ExpenseRow {
  [column: string]: unknown;
  id: string;
  title: string;
  amount_minor: number;
  category: string | null;
  extra_json: string;
  created_at: string;
}

export interface ExpenseRecord {
  /** Keys of `extra_json`: `recurrence` ("once", "daily", "monthly"), `note` … */
  [extraKey: string]: unknown;
  id: string;
  merchant_id: "local";
  title: string;
  /** Pounds. */
  amount: number;
  /** Absent when none is stored. */
  category?: string;
  created_at: string;
}

export const EXPENSE_ROW_SELECT =
  "SELECT id, title, amount_minor, category, extra_json, created_at FROM expenses";

/** Extra keys first, the columns over them. */
export function expenseForUi(row: ExpenseRow): ExpenseRecord {
  const record = parseJsonObject(row.extra_json);
  record.id = row.id;
  record.merchant_id = "local";
  record.title = row.title;
  record.amount = fromMinor(row.amount_minor);
  if (row.category !== null) record.category = row.category;
  else delete record.category;
  record.created_at = row.created_at;
  return record as ExpenseRecord;
}

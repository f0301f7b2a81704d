// The expense form's fields, and the payloads the page sends for them.
import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import { DEFAULT_CATEGORY } from "../../domain/expenses";

export interface ExpenseDraft {
  title: string;
  amount: number;
  category: string;
  recurrence: string;
  note: string;
}

export const EMPTY_EXPENSE_DRAFT: ExpenseDraft = {
  title: "",
  amount: 0,
  category: DEFAULT_CATEGORY,
  recurrence: "once",
  note: "",
};

const textOf = (value: unknown, fallback: string): string =>
  typeof value === "string" && value !== "" ? value : fallback;

export function draftOf(expense: ExpenseRecord): ExpenseDraft {
  return {
    title: expense.title,
    amount: Number(expense.amount) || 0,
    category: textOf(expense.category, DEFAULT_CATEGORY),
    recurrence: textOf(expense.recurrence, "once"),
    note: textOf(expense.note, ""),
  };
}

/** The message that stops a draft from being saved, or null when it may be sent. */
export function draftProblem(draft: ExpenseDraft): string | null {
  return !draft.title.trim() || !(draft.amount > 0) ? "أدخل اسم ومبلغ المصروف" : null;
}

/** The fields every save sends, as the form holds them. */
export function expenseFields(draft: ExpenseDraft) {
  return {
    title: draft.title,
    amount: draft.amount,
    category: draft.category,
    recurrence: draft.recurrence,
    note: draft.note,
  };
}

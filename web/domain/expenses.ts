/** What a shop spends: the page's categories and recurrences, and the page's monthly estimate. */
import { readNumber, roundHalfUp } from "./numbers";

export const EXPENSE_CATEGORIES = [
  "إيجار",
  "رواتب",
  "كهرباء",
  "مشتريات",
  "توصيل",
  "تسويق",
  "أخرى",
] as const;

/** Where an expense without a category is shown and reported. */
export const DEFAULT_CATEGORY = "أخرى";

export const EXPENSE_RECURRENCES = [
  { value: "once", label: "مرة واحدة" },
  { value: "daily", label: "يومي" },
  { value: "monthly", label: "شهري" },
] as const;

const DAYS_PER_MONTH = 30;

/** The recurrence's label; "مرة واحدة" when none is stored, an unknown value as it stands. */
export function recurrenceLabel(recurrence: unknown): string {
  if (recurrence === undefined || recurrence === null || recurrence === "")
    return EXPENSE_RECURRENCES[0].label;
  const known = EXPENSE_RECURRENCES.find((choice) => choice.value === recurrence);
  return known ? known.label : String(recurrence);
}

/** The category an expense is reported under: its trimmed category, or the default for a blank one. */
export function reportedCategory(category: unknown): string {
  const text = typeof category === "string" ? category.trim() : "";
  return text || DEFAULT_CATEGORY;
}

/** Pounds a month: a daily expense 30 times, any other (monthly, once) once; summed in hundredths. */
export function monthlyEstimate(
  expenses: ReadonlyArray<{ amount?: unknown; recurrence?: unknown }>,
): number {
  const minor = expenses.reduce(
    (sum, expense) =>
      sum +
      roundHalfUp(readNumber(expense.amount) * 100) *
        (expense.recurrence === "daily" ? DAYS_PER_MONTH : 1),
    0,
  );
  return minor / 100;
}

/** The accounts screen's periods and its date fields, read the same whatever the control gives. */
import { readTypedDay } from "../typedDay";

export type PeriodKind = "month" | "last" | "all" | "custom";

export interface PeriodDays {
  from_day: string | null;
  to_day: string | null;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The first day of the month of a YYYY-MM-DD day. */
export const monthStart = (today: string): string => `${today.slice(0, 7)}-01`;

function previousMonth(today: string): PeriodDays {
  const year = Number(today.slice(0, 4));
  const month = Number(today.slice(5, 7));
  const [y, m] = month === 1 ? [year - 1, 12] : [year, month - 1];
  // Day 0 of the next month is the last day of this one.
  const last = new Date(Date.UTC(y, m, 0)).getUTCDate();
  const key = `${String(y).padStart(4, "0")}-${pad2(m)}`;
  return { from_day: `${key}-01`, to_day: `${key}-${pad2(last)}` };
}

/** The days a period covers; null is an open end. */
export function periodDays(
  kind: PeriodKind,
  today: string,
  custom: { from: string; to: string },
): PeriodDays {
  switch (kind) {
    case "month":
      return { from_day: monthStart(today), to_day: null };
    case "last":
      return previousMonth(today);
    case "all":
      return { from_day: null, to_day: null };
    case "custom":
      return { from_day: custom.from || null, to_day: custom.to || null };
  }
}

/**
 * A date field's text as a YYYY-MM-DD day no later than today; null when blank or not a real
 * day. A control that hands over another form, or a day after today, cannot get past this.
 */
export function readDayField(text: unknown, today: string): string | null {
  if (typeof text !== "string") return null;
  const day = readTypedDay(text);
  if (day === null) return null;
  return day > today ? today : day;
}

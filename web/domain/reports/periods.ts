/**
 * Report periods: a business day, a week from Saturday to Friday, or a calendar month. Dates are
 * calendar dates with no time of day, so a change of the clocks never moves one.
 */
import { parseDay } from "../dates";
import { DomainError } from "../errors";

export type ReportPeriod = "day" | "week" | "month";

const PERIODS: ReadonlySet<string> = new Set(["day", "week", "month"]);
const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;
const DAY_MS = 86_400_000;

export function checkPeriod(value: unknown): ReportPeriod {
  if (value === undefined || value === null || value === "") return "day";
  if (typeof value === "string" && PERIODS.has(value)) return value as ReportPeriod;
  throw new DomainError("INVALID", "الفترة يوم أو أسبوع أو شهر");
}

/** The day when it is written YYYY-MM-DD and is a real calendar date. */
export function validateDay(day: unknown): string {
  if (typeof day !== "string" || !DAY_TEXT.test(day) || parseDay(day) === null)
    throw new DomainError("INVALID", "التاريخ غير صحيح");
  return day;
}

function dayText(date: Date): string {
  return date.toISOString().slice(0, 10);
}

/** A calendar date as a UTC midnight, which has no clock changes. */
function calendarDate(day: string): Date {
  return new Date(parseDay(validateDay(day))!);
}

function addDays(day: string, n: number): string {
  return dayText(new Date(calendarDate(day).getTime() + n * DAY_MS));
}

function monthStart(day: string, monthsAway: number): Date {
  const date = calendarDate(day);
  const first = new Date(0);
  first.setUTCFullYear(date.getUTCFullYear(), date.getUTCMonth() + monthsAway, 1);
  return first;
}

export interface PeriodDays {
  from_day: string;
  to_day: string;
}

export function periodRange(period: ReportPeriod, day: string): PeriodDays {
  const date = calendarDate(day);
  if (period === "week") {
    const from = addDays(day, -((date.getUTCDay() + 1) % 7));
    return { from_day: from, to_day: addDays(from, 6) };
  }
  if (period === "month") {
    const first = monthStart(day, 0);
    const last = new Date(monthStart(day, 1).getTime() - DAY_MS);
    return { from_day: dayText(first), to_day: dayText(last) };
  }
  return { from_day: day, to_day: day };
}

/** The first day of the period `n` periods away from the one holding `day`. */
export function shiftPeriod(period: ReportPeriod, day: string, n: number): string {
  const from = periodRange(period, day).from_day;
  if (period === "month") return dayText(monthStart(from, n));
  return addDays(from, period === "week" ? n * 7 : n);
}

/** Every date from the first to the last, both included. */
export function datesBetween(fromDay: string, toDay: string): string[] {
  const dates: string[] = [];
  for (let day = fromDay; day <= toDay; day = addDays(day, 1)) dates.push(day);
  return dates;
}

/** A day's 24 local hours as "HH", starting at the hour of the day start. */
export function dayHourKeys(dayStart: number): string[] {
  const first = Math.floor(dayStart / 60);
  return Array.from({ length: 24 }, (_, i) => String((first + i) % 24).padStart(2, "0"));
}

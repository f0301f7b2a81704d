// The month sheet of the date field's calendar: weeks start on Saturday, as calendars here do.
// Days are "YYYY-MM-DD" texts counted in UTC, so no clock change moves them.

/** Saturday first: the initial shown over each column and the day's full name. */
export const WEEKDAYS = [
  { initial: "س", name: "السبت" },
  { initial: "ح", name: "الأحد" },
  { initial: "ن", name: "الاثنين" },
  { initial: "ث", name: "الثلاثاء" },
  { initial: "ر", name: "الأربعاء" },
  { initial: "خ", name: "الخميس" },
  { initial: "ج", name: "الجمعة" },
] as const;

// Month names as the reports write them: Arabic words, Latin digits.
const MONTH_TITLE = new Intl.DateTimeFormat("ar-u-nu-latn", {
  month: "long",
  year: "numeric",
  timeZone: "UTC",
});
const DAY_NAME = new Intl.DateTimeFormat("ar-u-nu-latn", {
  weekday: "long",
  day: "numeric",
  month: "long",
  year: "numeric",
  timeZone: "UTC",
});

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

// Date.UTC reads years below 100 as 19xx; the setter does not.
function utcDate(year: number, monthIndex: number, day: number): Date {
  const date = new Date(0);
  date.setUTCFullYear(year, monthIndex, day);
  return date;
}

function keyOf(date: Date): string {
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

function dateOf(day: string): Date {
  const [year, month, date] = day.split("-").map(Number);
  return utcDate(year, month - 1, date);
}

/** The day `count` days later (earlier when negative). */
export function addDays(day: string, count: number): string {
  const date = dateOf(day);
  date.setUTCDate(date.getUTCDate() + count);
  return keyOf(date);
}

/** The same day of the month `count` months later, or that month's last day when it is shorter. */
export function addMonths(day: string, count: number): string {
  const date = dateOf(day);
  const target = utcDate(date.getUTCFullYear(), date.getUTCMonth() + count, 1);
  const lastDay = utcDate(target.getUTCFullYear(), target.getUTCMonth() + 1, 0).getUTCDate();
  target.setUTCDate(Math.min(date.getUTCDate(), lastDay));
  return keyOf(target);
}

/** The first day of the day's month. */
export const monthStartOf = (day: string): string => `${day.slice(0, 8)}01`;

/** The last day of the day's month. */
export const monthEndOf = (day: string): string => addDays(addMonths(monthStartOf(day), 1), -1);

/** The month's weeks, Saturday first; null fills the places before the 1st and after the last. */
export function monthWeeks(dayInMonth: string): (string | null)[][] {
  const first = monthStartOf(dayInMonth);
  const lastDate = Number(monthEndOf(dayInMonth).slice(8));
  const lead = (dateOf(first).getUTCDay() + 1) % 7;
  const cells: (string | null)[] = Array.from({ length: lead }, () => null);
  for (let date = 1; date <= lastDate; date += 1) cells.push(`${first.slice(0, 8)}${pad(date)}`);
  while (cells.length % 7 !== 0) cells.push(null);
  return Array.from({ length: cells.length / 7 }, (_, week) => cells.slice(week * 7, week * 7 + 7));
}

/** "ديسمبر 2026". */
export const monthTitle = (day: string): string => MONTH_TITLE.format(dateOf(day));

/** "الأحد، 13 ديسمبر 2026", read out for a day of the sheet. */
export const dayName = (day: string): string => DAY_NAME.format(dateOf(day));

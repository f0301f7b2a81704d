/**
 * Offer times arrive as texts from the screen and are stored as ISO-8601 UTC, so that the
 * queries can compare them as text. Anything that is not a real date and time is refused.
 */

// Date, optionally a time, optionally a zone; without a zone the time is local, as in JavaScript.
const ISO_TIME =
  /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(Z|[+-]\d{2}:\d{2})?)?$/;

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  return month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1];
}

/** The ISO UTC text of a date-time text, or null when it is not one. */
export function isoTimeFromText(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const match = ISO_TIME.exec(text.trim());
  if (!match) return null;
  const [year, month, day] = [1, 2, 3].map((i) => Number(match[i]));
  const [hour, minute, second] = [4, 5, 6].map((i) => Number(match[i] ?? 0));
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || second > 59) return null;
  const ms = Date.parse(text.trim());
  if (Number.isNaN(ms)) return null;
  const iso = new Date(ms).toISOString();
  // Years outside 0000-9999 get a sign and would no longer sort as text.
  return /^\d{4}-/.test(iso) ? iso : null;
}

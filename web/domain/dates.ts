/**
 * Calendar days and the business day. A shop that closes after midnight counts its late sales
 * to the day on which it opened: the business day starts at the day-start minute, local time.
 */
import { plainObject } from "./json";
import { DomainError } from "./errors";
import { instantOfWall, wallClock } from "./localTime";

export const DEFAULT_DAY_START_MINUTE = 240;
const MINUTES_PER_DAY = 1440;

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIME_OF_DAY = /^(\d{1,2}):(\d{2})/;
const SQL_COLUMN = /^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)?$/;

function invalidDate(): DomainError {
  return new DomainError("INVALID", "التاريخ غير صحيح");
}

function pad(n: number, width: number): string {
  return String(n).padStart(width, "0");
}

function dayKey(year: number, monthIndex: number, day: number): string {
  return `${pad(year, 4)}-${pad(monthIndex + 1, 2)}-${pad(day, 2)}`;
}

function toInstant(value: Date | string): Date {
  const instant =
    value instanceof Date
      ? new Date(value.getTime())
      : typeof value === "string"
        ? new Date(value)
        : new Date(NaN);
  if (Number.isNaN(instant.getTime())) throw invalidDate();
  return instant;
}

function checkDayStart(dayStart: number): number {
  if (!Number.isInteger(dayStart) || dayStart < 0 || dayStart >= MINUTES_PER_DAY) {
    throw new Error(`bad day start: ${dayStart}`);
  }
  return dayStart;
}

// Date.UTC and new Date(y, …) read years below 100 as 19xx; the setters do not.
function utcDay(year: number, monthIndex: number, day: number): Date {
  const date = new Date(0);
  date.setUTCFullYear(year, monthIndex, day);
  return date;
}

function localInstant(year: number, monthIndex: number, day: number, minutes: number): Date {
  return new Date(instantOfWall(year, monthIndex, day, minutes));
}

/** UTC milliseconds of a real calendar day written YYYY-MM-DD, else null ("2024-02-30" is null). */
export function parseDay(text: unknown): number | null {
  if (typeof text !== "string") return null;
  const match = DAY_TEXT.exec(text.trim());
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const date = utcDay(year, month - 1, day);
  const real =
    date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
  return real ? date.getTime() : null;
}

/** "YYYY-MM-DD" of an instant in the device's time zone. */
export function localDateKey(value: Date | string): string {
  const wall = wallClock(toInstant(value));
  return dayKey(wall.getUTCFullYear(), wall.getUTCMonth(), wall.getUTCDate());
}

function minuteOfDay(value: unknown): number | null {
  if (typeof value !== "string") return null;
  const match = TIME_OF_DAY.exec(value);
  if (!match) return null;
  const hour = Number(match[1]);
  const minute = Number(match[2]);
  return hour < 24 && minute < 60 ? hour * 60 + minute : null;
}

/** The middle of the closed hours; the opening minute for a shop open round the clock. */
export function dayStartMinute(shop: unknown): number {
  const settings = plainObject(shop);
  const start = minuteOfDay(settings.working_hours_start);
  const end = minuteOfDay(settings.working_hours_end);
  if (start === null || end === null) return DEFAULT_DAY_START_MINUTE;
  const closed = (start - end + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  if (closed === 0) return start;
  return (end + Math.floor(closed / 2)) % MINUTES_PER_DAY;
}

/**
 * The business day's calendar date, as fields of a UTC date. The day start is taken off the
 * local wall-clock time, as SQLite's date(…, 'localtime', '-N minutes') does, so both sides
 * agree on days when the clocks change.
 */
function businessDay(value: Date | string, dayStart: number): Date {
  const wall = wallClock(toInstant(value));
  wall.setUTCSeconds(0, 0);
  wall.setUTCMinutes(wall.getUTCMinutes() - checkDayStart(dayStart));
  return wall;
}

/** "YYYY-MM-DD" of the business day that contains the instant. */
export function businessDate(value: Date | string, dayStart: number): string {
  const day = businessDay(value, dayStart);
  return dayKey(day.getUTCFullYear(), day.getUTCMonth(), day.getUTCDate());
}

/** ISO instant at which the business day containing `value` began, `backDays` days earlier. */
export function businessDayStart(value: Date | string, dayStart: number, backDays = 0): string {
  const day = businessDay(value, dayStart);
  return localInstant(
    day.getUTCFullYear(),
    day.getUTCMonth(),
    day.getUTCDate() - backDays,
    dayStart,
  ).toISOString();
}

function dayStartInstant(dayText: unknown, dayStart: number, offsetDays: number): string | null {
  if (dayText === undefined || dayText === null || dayText === "") return null;
  const time = parseDay(dayText);
  if (time === null) throw invalidDate();
  const day = new Date(time);
  return localInstant(
    day.getUTCFullYear(),
    day.getUTCMonth(),
    day.getUTCDate() + offsetDays,
    dayStart,
  ).toISOString();
}

/** From the start of business day `fromDay` to the start of the business day after `toDay`. */
export function dayRange(
  fromDay: unknown,
  toDay: unknown,
  dayStart: number,
): { from: string | null; to: string | null } {
  checkDayStart(dayStart);
  return { from: dayStartInstant(fromDay, dayStart, 0), to: dayStartInstant(toDay, dayStart, 1) };
}

/** SQL expression grouping a stored UTC time column by business date. */
export function sqlBusinessDate(column: string, dayStart: number): string {
  if (!SQL_COLUMN.test(column)) throw new Error(`bad column: ${column}`);
  return `date(${column}, 'localtime', '-${checkDayStart(dayStart)} minutes')`;
}

/** The earlier of two "YYYY-MM-DD" texts, ignoring an empty one; null when both are empty. */
export function earlierDay(a: unknown, b: unknown): string | null {
  const days = [a, b].filter((day): day is string => typeof day === "string" && day !== "");
  if (days.length === 0) return null;
  return days.reduce((earliest, day) => (day < earliest ? day : earliest));
}

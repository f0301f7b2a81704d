import { dayInSentence } from "../../domain/typedDay";
import { instantOfWall, wallClock } from "../../domain/localTime";

// The offers editor works in local calendar days; the store keeps instants. A day becomes the
// instant of its local midnight, whatever the clock change of that day.

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** "YYYY-MM-DD" of the local calendar day of an instant. */
export function localDay(at: Date): string {
  const wall = wallClock(at);
  return `${wall.getUTCFullYear()}-${pad(wall.getUTCMonth() + 1)}-${pad(wall.getUTCDate())}`;
}

/** The local midnight that starts the day, or null for a text that is no day. */
export function localMidnight(day: string): Date | null {
  const match = DAY.exec(day);
  if (!match) return null;
  const [year, month, date] = [1, 2, 3].map((i) => Number(match[i]));
  const midnight = new Date(instantOfWall(year, month - 1, date, 0));
  return wallClock(midnight).getUTCDate() === date ? midnight : null;
}

/** The day after, as a calendar day (never 24 hours later, which a clock change would spoil). */
export function nextDay(day: string): string {
  const wall = wallClock(localMidnight(day)!);
  return localDay(
    new Date(instantOfWall(wall.getUTCFullYear(), wall.getUTCMonth(), wall.getUTCDate() + 1, 0)),
  );
}

/** A first day after today starts at its midnight; today or earlier starts when saved (null). */
export function startsAtOf(firstDay: string, today: string): string | null {
  if (!firstDay || firstDay <= today) return null;
  return localMidnight(firstDay)?.toISOString() ?? null;
}

/** A last day ends at the midnight after it: the stored end is exclusive. */
export function endsAtOf(lastDay: string): string | null {
  if (!lastDay || !localMidnight(lastDay)) return null;
  return localMidnight(nextDay(lastDay))!.toISOString();
}

/** The last day of a stored end: the local day of the instant just before it. */
export function lastDayOf(endsAt: string | null): string {
  if (!endsAt) return "";
  const end = Date.parse(endsAt);
  return Number.isNaN(end) ? "" : localDay(new Date(end - 1));
}

/** A calendar day in a sentence, year/month/day as the lists and the date fields write it. */
export function dayText(day: string): string {
  return DAY.test(day) ? dayInSentence(day) : day;
}

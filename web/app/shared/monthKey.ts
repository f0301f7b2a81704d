import { wallClock } from "../../domain/localTime";

/** "YYYY-MM" of the local calendar month; "" for text that is no date. */
export function monthKey(value: Date | string = new Date()): string {
  const instant = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(instant.getTime())) return "";
  const date = wallClock(instant);
  return `${date.getUTCFullYear()}-${String(date.getUTCMonth() + 1).padStart(2, "0")}`;
}

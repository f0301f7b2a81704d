/** Calendar days as people type them and as the program writes them: year, month, day. */
import { parseDay } from "./dates";
import { latinDigits } from "./numbers";
import { leftToRight } from "./isolates";

// Year first (the program's own form), or day first with the year last, as dates are written by
// hand here; a month-first form is never read, so no typed date means two days.
const YEAR_FIRST = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
const YEAR_LAST = /^(\d{1,2})[-/.](\d{1,2})[-/.](\d{4})$/;

const pad2 = (n: number) => String(n).padStart(2, "0");

/** A typed day as "YYYY-MM-DD"; Arabic-Indic digits read as Latin; null when no real day. */
export function readTypedDay(text: string): string | null {
  const plain = latinDigits(text.trim());
  const first = YEAR_FIRST.exec(plain);
  const last = first ? null : YEAR_LAST.exec(plain);
  const parts = first ? [first[1], first[2], first[3]] : last ? [last[3], last[2], last[1]] : null;
  if (!parts) return null;
  const day = `${parts[0]}-${pad2(Number(parts[1]))}-${pad2(Number(parts[2]))}`;
  return parseDay(day) === null ? null : day;
}

/** "2026/12/13" for the day "2026-12-13", as the lists write dates; "" for no day. */
export function dayText(day: string): string {
  return parseDay(day) === null ? "" : day.trim().split("-").join("/");
}

/** The day's text kept left to right inside an Arabic sentence. */
export function dayInSentence(day: string): string {
  return leftToRight(dayText(day));
}

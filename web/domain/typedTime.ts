/** Times of day as people type them and as the program keeps them: 24-hour "HH:MM". */
import { latinDigits } from "./numbers";

// Hour and minute apart ("7:5", "21.30", "٩٫٣٠"), run together ("0705", "730"), or a whole
// hour alone ("9", "21"). The decimal marks are taken as well because a number pad offers them
// where it has no colon.
const APART = /^(\d{1,2})[:.\u066b](\d{1,2})$/;
const TOGETHER = /^(\d{1,2})(\d{2})$/;
const HOUR_ALONE = /^(\d{1,2})$/;

const pad2 = (n: number) => String(n).padStart(2, "0");

/** A typed time as "HH:MM" (24-hour); Arabic-Indic digits read as Latin; null when no time. */
export function readTypedTime(text: string): string | null {
  const plain = latinDigits(text.trim());
  const match = APART.exec(plain) ?? TOGETHER.exec(plain) ?? HOUR_ALONE.exec(plain);
  if (!match) return null;
  const hour = Number(match[1]);
  const minute = Number(match[2] ?? 0);
  return hour < 24 && minute < 60 ? `${pad2(hour)}:${pad2(minute)}` : null;
}

// A failure as the user reads it: our Arabic words first, then the system's own words (its English,
// its "(os error 110)") kept left to right after them, for whoever helps.
import { leftToRight } from "./isolates";

const ARABIC_LETTER = /[\u0621-\u064A]/;
const SYSTEM_START = /[A-Za-z(]/;

/** `lead`, a colon and the failure's text, with the system's part of that text set last. */
export function failureWords(lead: string, message: string): string {
  const text = message.trim();
  if (!text) return lead;
  if (!ARABIC_LETTER.test(text)) return `${lead}. رسالة النظام: ${leftToRight(text)}`;
  let lastArabic = text.length - 1;
  while (!ARABIC_LETTER.test(text[lastArabic]!)) lastArabic--;
  const rest = text.slice(lastArabic + 1);
  const start = rest.search(SYSTEM_START);
  if (start < 0) return `${lead}: ${text}`;
  const ours = text.slice(0, lastArabic + 1 + start).trimEnd();
  return `${lead}: ${ours} ${leftToRight(rest.slice(start).trim())}`;
}

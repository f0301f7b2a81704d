import { latinDigits } from "../numbers";
import { normalizeArabic } from "./arabicText";

/** Phone keys shorter than this are too short to tell two people apart. */
export const MIN_PHONE_KEY = 6;

/** A phone number's digits in local form: 00963 and 963 become a leading 0. */
export function phoneKey(phone: string): string {
  let digits = latinDigits(phone).replace(/\D/g, "");
  if (digits.startsWith("00")) digits = digits.slice(2);
  if (digits.startsWith("963")) digits = "0" + digits.slice(3);
  return digits;
}

/** The key a phone is matched by, or "" when it is too short to count. */
export function matchingPhoneKey(phone: string): string {
  const key = phoneKey(phone);
  return key.length >= MIN_PHONE_KEY ? key : "";
}

// A file moved in slices meets the same stored names at every slice: their keys are kept, up to
// a bound, rather than made again each time.
const KEPT_KEYS = 200_000;
const keptNameKeys = new Map<string, string>();

export function nameKey(name: string): string {
  let key = keptNameKeys.get(name);
  if (key === undefined) {
    if (keptNameKeys.size >= KEPT_KEYS) keptNameKeys.clear();
    key = normalizeArabic(name);
    keptNameKeys.set(name, key);
  }
  return key;
}

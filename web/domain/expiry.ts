/** Expiry states of products and their Arabic sentences. */
import { parseDay } from "./dates";
import { countedText, DAYS_AFTER } from "./countedNoun";
import { DomainError } from "./errors";

export const EXPIRY_SOON_DAYS = 30;
const DAY_MS = 86_400_000;

export interface ExpiryState {
  state: "expired" | "soon" | "ok";
  days: number;
}

/** null for an empty text, the trimmed text for a real calendar day, else `INVALID_DATE`. */
export function validateExpiryDate(text: unknown): string | null {
  if (text === undefined || text === null) return null;
  const trimmed = typeof text === "string" ? text.trim() : null;
  if (trimmed === "") return null;
  if (trimmed === null || parseDay(trimmed) === null)
    throw new DomainError("INVALID_DATE", "تاريخ انتهاء الصلاحية غير صحيح");
  return trimmed;
}

/** Whole days from today to the expiry day and what that means; null without a readable day. */
export function expiryState(
  expiry: unknown,
  today: unknown,
  soonDays = EXPIRY_SOON_DAYS,
): ExpiryState | null {
  if (!expiry) return null;
  return stateBetween(parseDay(expiry), parseDay(today), soonDays);
}

/**
 * `expiryState` of many days against one today, for a whole catalogue: today is read once, and
 * each day's text once however many products share it.
 */
export function expiryStatesOn(
  today: unknown,
  soonDays = EXPIRY_SOON_DAYS,
): (expiry: unknown) => ExpiryState | null {
  const todayTime = parseDay(today);
  const known = new Map<unknown, ExpiryState | null>();
  return (expiry) => {
    if (!expiry) return null;
    let state = known.get(expiry);
    if (state === undefined) {
      state = stateBetween(parseDay(expiry), todayTime, soonDays);
      known.set(expiry, state);
    }
    return state;
  };
}

function stateBetween(
  expiryTime: number | null,
  todayTime: number | null,
  soonDays: number,
): ExpiryState | null {
  if (expiryTime === null || todayTime === null) return null;
  const days = Math.round((expiryTime - todayTime) / DAY_MS) + 0;
  const state = days < 0 ? "expired" : days <= soonDays ? "soon" : "ok";
  return { state, days };
}

const dayWord = (n: number): string => countedText(n, DAYS_AFTER);

/** The expiry sentence shown beside a product; empty without a state. */
export function expiryText(expiry: unknown, today: unknown, soonDays = EXPIRY_SOON_DAYS): string {
  const status = expiryState(expiry, today, soonDays);
  if (!status) return "";
  if (status.state === "expired") return `انتهت صلاحيته منذ ${dayWord(-status.days)}`;
  if (status.days === 0) return "تنتهي صلاحيته اليوم";
  if (status.state === "soon") return `تنتهي صلاحيته بعد ${dayWord(status.days)}`;
  return `صالح حتى ${String(expiry).trim().replace(/-/g, "/")}`;
}

// The drawer panel's words for amounts, differences and times.
import { localDateKey } from "../../domain/dates";
import { round2 } from "../../domain/money";
import { formatMoney } from "../format/format";
import { formatLocal } from "../../domain/localTime";

/** "مطابق", or a shortfall or surplus with its amount. */
export function drawerDifferenceText(difference: number): string {
  const rounded = round2(difference);
  if (rounded === 0) return "مطابق";
  return `${rounded < 0 ? "عجز" : "زيادة"} ${formatMoney(Math.abs(rounded))}`;
}

/** The class of a difference's status line. */
export function differenceTone(difference: number): "short" | "over" | "ok" {
  const rounded = round2(difference);
  return rounded < 0 ? "short" : rounded > 0 ? "over" : "ok";
}

/** An amount of a movement table: "—" for none, a true minus sign, a plus where asked. */
export function signedMoney(amount: number, plus = false): string {
  const rounded = round2(amount);
  if (rounded === 0) return "—";
  if (rounded < 0) return `−${formatMoney(-rounded)}`;
  return plus ? `+${formatMoney(rounded)}` : formatMoney(rounded);
}

export function isToday(iso: string, now = new Date()): boolean {
  return localDateKey(iso) === localDateKey(now);
}

/** Hour and minute for a time of today; a medium date and short time for another day. */
export function drawerTime(iso: string, now = new Date()): string {
  const options: Intl.DateTimeFormatOptions = isToday(iso, now)
    ? { hour: "numeric", minute: "2-digit" }
    : { dateStyle: "medium", timeStyle: "short" };
  return formatLocal("ar-u-nu-latn", options, iso);
}

/** The line under the expected amount: since when the drawer is counted. */
export function sinceText(
  state: { since: string; since_kind: string; float: number },
  now = new Date(),
): string {
  if (state.since_kind === "today")
    return `منذ بداية اليوم، ${drawerTime(state.since, now)} (لم يُعدّ الصندوق بعد)`;
  const when = `${isToday(state.since, now) ? "اليوم " : ""}${drawerTime(state.since, now)}`;
  const float = state.float !== 0 ? ` · بقيت فيه فكّة ${formatMoney(state.float)}` : "";
  return `منذ آخر عدّ: ${when}${float}`;
}

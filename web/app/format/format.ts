// Numbers are written the "en-US" way (Latin digits, "." and ","), even inside Arabic text.
import { leftToRight } from "../../domain/isolates";
import { formatLocal, wallClock } from "../../domain/localTime";

const numberFormat = new Intl.NumberFormat("en-US", { maximumFractionDigits: 3 });
const moneyFormat = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

const MONEY_SUFFIX = "ل.س";

/** Reads a number that may carry "," thousands separators; anything unreadable is 0. */
export function parseNumber(value: unknown): number {
  if (value === null || value === undefined) return 0;
  const number = Number(String(value).replace(/,/g, ""));
  return Number.isFinite(number) ? number : 0;
}

// A value that rounds to zero keeps its sign in Intl ("-0"); nobody wants to read that.
function withoutNegativeZero(text: string): string {
  return text === "-0" ? "0" : text;
}

// Inside an Arabic line a leading minus is drawn after the figure ("300-"): a negative figure is
// kept left to right, its sign with it.
function withSignKept(text: string): string {
  return text.startsWith("-") ? leftToRight(text) : text;
}

export function formatNumber(value: unknown): string {
  return withoutNegativeZero(numberFormat.format(parseNumber(value)));
}

/** A percentage inside Arabic text, its sign kept with it: "-33%". */
export function formatPercent(value: number): string {
  return withSignKept(`${formatNumber(value)}%`);
}

export function formatMoney(value: unknown): string {
  const figure = withoutNegativeZero(moneyFormat.format(parseNumber(value)));
  return `${withSignKept(figure)} ${MONEY_SUFFIX}`;
}

export function formatDollars(value: unknown): string {
  return `$${withoutNegativeZero(moneyFormat.format(parseNumber(value)))}`;
}

/** "YYYY/M/D" of the local day of an ISO instant; "-" for text that is no date. */
export function formatShortDay(value: string): string {
  const instant = new Date(value);
  if (Number.isNaN(instant.getTime())) return "-";
  const day = wallClock(instant);
  return `${day.getUTCFullYear()}/${day.getUTCMonth() + 1}/${day.getUTCDate()}`;
}

/** An ISO-8601 instant in the device's time zone; "-" for nothing or for text that is no date. */
export function formatDateTime(value: string | null | undefined): string {
  if (typeof value !== "string" || value.trim() === "") return "-";
  const instant = new Date(value);
  if (Number.isNaN(instant.getTime())) return "-";
  // Arabic words, Latin digits; the local time the host tells.
  return formatLocal("ar-u-nu-latn", { dateStyle: "medium", timeStyle: "short" }, instant);
}

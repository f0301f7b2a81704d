/** The words and figures of an account statement, shared by the statement panel and its pictures. */
import { leftToRight } from "../isolates";
import { instantOfWall, wallClock } from "../localTime";

const GROUPED = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });
const TINY = 0.005;

/** A whole, grouped number of the size of `n` (halves up). */
export const groupedWhole = (n: number): string => GROUPED.format(Math.round(Math.abs(n)));

export const formatPounds = (n: number): string => `${groupedWhole(n)} ل.س`;

export function clientBalanceText(balance: number): string {
  if (Math.abs(balance) < TINY) return "لا شيء عليه";
  return balance > 0 ? `عليه ${formatPounds(balance)}` : `له ${formatPounds(balance)}`;
}

export function supplierBalanceText(balance: number): string {
  if (Math.abs(balance) < TINY) return "لا شيء له علينا";
  return balance > 0 ? `له علينا ${formatPounds(balance)}` : `لنا عليه ${formatPounds(balance)}`;
}

export interface StatementWords {
  party: string;
  up: string;
  down: string;
  negativeSuffix: string;
  balanceText(balance: number): string;
}

export const CLIENT_STATEMENT_WORDS: StatementWords = {
  party: "الزبون",
  up: "عليه",
  down: "له",
  negativeSuffix: " له",
  balanceText: clientBalanceText,
};

export const SUPPLIER_STATEMENT_WORDS: StatementWords = {
  party: "المورد",
  up: "له",
  down: "دفعنا",
  negativeSuffix: " لنا",
  balanceText: supplierBalanceText,
};

/** A debit or credit figure: empty when nothing. */
export const statementFigure = (n: number): string => (Math.abs(n) < TINY ? "" : groupedWhole(n));

/** A running balance: "0", or its size with the party's suffix when negative. */
export function balanceCell(balance: number, words: StatementWords): string {
  if (Math.abs(balance) < TINY) return "0";
  return groupedWhole(balance) + (balance < 0 ? words.negativeSuffix : "");
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** YYYY/MM/DD in local time. */
export function slashDate(value: string | Date): string {
  const d = wallClock(value);
  return `${d.getUTCFullYear()}/${pad2(d.getUTCMonth() + 1)}/${pad2(d.getUTCDate())}`;
}

/** HH:MM in local time. */
export function timeHHMM(value: string | Date): string {
  const d = wallClock(value);
  return `${pad2(d.getUTCHours())}:${pad2(d.getUTCMinutes())}`;
}

/** The period in words; the last day shown is the one before the open end `to`. */
export function statementPeriodText(
  from: string | null,
  to: string | null,
  now: Date = new Date(),
): string {
  if (!from && !to) return "كل الحساب";
  const end = slashDate(to ? new Date(new Date(to).getTime() - 1) : now);
  return from ? `من ${slashDate(from)} إلى ${end}` : `حتى ${end}`;
}

export interface StatementItem {
  name: string;
  extras: string | null;
  qty: number;
  price: number | null;
  total: number | null;
}

/** Integers, or up to three decimals without trailing zeros. */
const quantityText = (qty: number): string => String(Math.round(qty * 1000) / 1000);

export function statementItemText(item: StatementItem): string {
  const name = item.extras ? `${item.name} ${item.extras}` : item.name;
  if (!item.qty) return name;
  if (item.price === null) return `${name} × ${quantityText(item.qty)}`;
  return `${name}  ${leftToRight(`${quantityText(item.qty)} × ${groupedWhole(item.price)}`)}`;
}

export function statementItemAmount(item: Pick<StatementItem, "total">): string {
  if (item.total === null || Math.abs(item.total) < TINY) return "";
  return (item.total < 0 ? "\u2212" : "") + groupedWhole(item.total);
}

export type StatementPeriod = "all" | "month" | "last" | "custom";

/** ISO bounds of a chosen period, in local time; a custom period runs to the midnight after `toDay`. */
export function statementRange(
  period: StatementPeriod,
  fromDay: string,
  toDay: string,
  now: Date = new Date(),
): { from: string | null; to: string | null } {
  const today = wallClock(now);
  const monthStart = (offset: number) =>
    new Date(
      instantOfWall(today.getUTCFullYear(), today.getUTCMonth() + offset, 1, 0),
    ).toISOString();
  const midnight = (day: string, after: number) => {
    const [y, m, d] = day.split("-").map(Number);
    return new Date(instantOfWall(y, m - 1, d + after, 0)).toISOString();
  };
  switch (period) {
    case "month":
      return { from: monthStart(0), to: null };
    case "last":
      return { from: monthStart(-1), to: monthStart(0) };
    case "custom":
      return {
        from: fromDay ? midnight(fromDay, 0) : null,
        to: toDay ? midnight(toDay, 1) : null,
      };
    default:
      return { from: null, to: null };
  }
}

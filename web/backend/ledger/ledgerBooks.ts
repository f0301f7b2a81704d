/** The books asked for a period: folded totals plus the small sources, and entries of a window. */
import { businessDate, dayRange } from "../../domain/dates";
import { sortByDate, type LedgerEntry } from "../../domain/ledger/entries";
import { addToTotals, type AccountTotals } from "../../domain/ledger/statements";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readDayStartMinute } from "../shop/readShopSettings";
import { eventsByTime, readInvoiceEvents, type EventFocus } from "./invoiceEvents";
import type { LedgerFold } from "./ledgerFold";
import { importedByTime, importedInvoiceEntries } from "./importedInvoices";
import { smallSourceEntries, smallSourceSums } from "./ledgerSources";

export interface LedgerPeriod {
  /** Instants: the start of the first business day, the start of the day after the last. */
  from: string | null;
  to: string | null;
  /** The same bounds as business days, inclusive. */
  fromDay: string | null;
  toDay: string | null;
  dayStart: number;
}

export async function ledgerPeriod(
  db: DbHandle,
  fromDay: unknown,
  toDay: unknown,
): Promise<LedgerPeriod> {
  const dayStart = await readDayStartMinute(db);
  const { from, to } = dayRange(fromDay, toDay, dayStart);
  return {
    from,
    to,
    fromDay: from === null ? null : businessDate(from, dayStart),
    toDay: to === null ? null : businessDate(new Date(Date.parse(to) - 1), dayStart),
    dayStart,
  };
}

/**
 * Every account's totals in the period; with `only`, the totals of those accounts are whole and
 * others may be missing or part.
 */
export async function ledgerTotals(
  db: DbHandle,
  fold: LedgerFold,
  period: LedgerPeriod,
  only?: ReadonlySet<string>,
): Promise<AccountTotals> {
  const totals = fold.totals(period.fromDay, period.toDay, only);
  const clients = !only || [...only].some((key) => key.startsWith("13:"));
  for (const [account, t] of await smallSourceSums(db, period.from, period.to, clients)) {
    addToTotals(totals, account, "opening", t.opening, 0);
    addToTotals(totals, account, "movement", t.debit, t.credit);
  }
  return totals;
}

/** What the invoice events must carry for a statement of these accounts. */
export function focusOn(accounts: ReadonlySet<string>): EventFocus | "none" {
  const costs = accounts.has("31") || accounts.has("51");
  if (costs || accounts.has("41") || accounts.has("42")) return { costs, payments: null };
  const payments = [
    ...(accounts.has("11") ? ["cash"] : []),
    ...(accounts.has("12") ? ["card", "wallet"] : []),
    // A credit sale without a customer stays with earlier balances (32).
    ...([...accounts].some((key) => key.startsWith("13:")) || accounts.has("32") ? ["debt"] : []),
  ];
  return payments.length === 0 ? "none" : { costs: false, payments };
}

/** Invoice events with every line, whatever their payment. */
export const ALL_EVENTS: EventFocus = { costs: true, payments: null };

/**
 * Every entry dated in [lo, to), as `take` makes it (null leaves it out), in the journal's order;
 * with a focus, invoice events that cannot touch the focused accounts are left out and their cost
 * lines may be missing. Taken one by one, a month of entries need not all be kept at once.
 */
export async function windowEntries<T extends { date: string }>(
  db: DbHandle,
  lo: string | null,
  to: string | null,
  focus: EventFocus | "none",
  take: (entry: LedgerEntry) => T | null,
): Promise<T[]> {
  const [sql, params] = eventsByTime(
    lo,
    to,
    focus === "none" ? { costs: false, payments: [] } : focus,
  );
  const items: T[] = [];
  const keep = (entry: LedgerEntry) => {
    const item = take(entry);
    if (item !== null) items.push(item);
  };
  await readInvoiceEvents(db, sql, params, keep);
  for (const entry of await importedInvoiceEntries(db, ...importedByTime(lo, to))) keep(entry);
  for (const entry of await smallSourceEntries(db, lo, to)) keep(entry);
  return sortByDate(items);
}

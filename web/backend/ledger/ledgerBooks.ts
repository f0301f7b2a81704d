/** The books asked for a period: folded totals plus the small sources, and entries of a window. */
import { businessDate, dayRange } from "../../domain/dates";
import { sortEntries, type LedgerEntry } from "../../domain/ledger/entries";
import { addToTotals, type AccountTotals } from "../../domain/ledger/statements";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readDayStartMinute } from "../shop/readShopSettings";
import { eventsByTime, readInvoiceEvents, type EventFocus } from "./invoiceEvents";
import type { LedgerFold } from "./ledgerFold";
import { importedEntries, smallSourceEntries, smallSourceSums } from "./ledgerSources";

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

export async function ledgerTotals(
  db: DbHandle,
  fold: LedgerFold,
  period: LedgerPeriod,
): Promise<AccountTotals> {
  const totals = fold.totals(period.fromDay, period.toDay);
  for (const [account, t] of await smallSourceSums(db, period.from, period.to)) {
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
    ...([...accounts].some((key) => key.startsWith("13:")) ? ["debt"] : []),
  ];
  return payments.length === 0 ? "none" : { costs: false, payments };
}

/**
 * Every entry dated in [lo, to), in the journal's order; with a focus, invoice events that cannot
 * touch the focused accounts are left out and their cost lines may be missing.
 */
export async function windowEntries(
  db: DbHandle,
  lo: string | null,
  to: string | null,
  focus: EventFocus | "none" = { costs: true, payments: null },
): Promise<LedgerEntry[]> {
  const [sql, params] = eventsByTime(
    lo,
    to,
    focus === "none" ? { costs: false, payments: [] } : focus,
  );
  const events = await readInvoiceEvents(db, sql, params);
  return sortEntries([
    ...events.entries,
    ...(await importedEntries(db, lo, to)),
    ...(await smallSourceEntries(db, lo, to)),
  ]);
}

import { subtreeKeys, type LedgerAccount } from "../../domain/ledger/chart";
import { DomainError } from "../../domain/errors";
import { fromMinor } from "../../domain/money";
import {
  accountBalances,
  balanceSheet,
  incomeStatement,
  trialBalance,
} from "../../domain/ledger/statements";
import { defineActions } from "../actions/actionContext";
import { ALL_EVENTS, focusOn, ledgerPeriod, ledgerTotals, windowEntries } from "./ledgerBooks";
import { withCurrentFold } from "./ledgerFold";
import { loadChart, smallSourceCount } from "./ledgerSources";
import {
  addUserAccount,
  lineMinor,
  manualEntryDate,
  postManualEntry,
  reverseManualEntry,
} from "./manualEntries";
import { plainObject } from "../../domain/json";

interface DaysInput {
  from_day?: unknown;
  to_day?: unknown;
}

// Rows are written out field by field: an object spread per row costs microseconds here, and the
// chart of a shop with thousands of clients has as many rows.
const named = (a: LedgerAccount) => ({ key: a.key, code: a.code, name: a.name });

export const ledgerActions = defineActions({
  getAccounts(payload: { at_day?: unknown }, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, null, payload.at_day);
      const chart = await loadChart(db);
      const rows = accountBalances(chart, await ledgerTotals(db, fold, period));
      return {
        accounts: rows.map((row) => ({
          key: row.account.key,
          code: row.account.code,
          name: row.account.name,
          kind: row.account.kind,
          parent: row.account.parent,
          group: row.account.group,
          level: row.level,
          manual: row.account.manual,
          system: row.account.system,
          debit: fromMinor(row.debit_minor),
          credit: fromMinor(row.credit_minor),
          balance: fromMinor(row.balance_minor),
        })),
      };
    });
  },

  getAccountStatement(payload: DaysInput & { account?: unknown }, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, payload.from_day, payload.to_day);
      const chart = await loadChart(db);
      const account = chart.find((a) => a.key === String(payload.account ?? ""));
      if (!account) throw new DomainError("NOT_FOUND", "الحساب غير موجود");
      const keys = new Set(subtreeKeys(chart, account.key));
      let opening = 0;
      if (period.from !== null) {
        for (const [key, t] of await ledgerTotals(db, fold, period, keys))
          if (keys.has(key)) opening += t.opening;
      }
      let balance = opening;
      let debit = 0;
      let credit = 0;
      // Each entry is cut down to its sums on the account as it is made; only those are kept.
      const moves = await windowEntries(db, period.from, period.to, focusOn(keys), (entry) => {
        let d = 0;
        let c = 0;
        for (const line of entry.lines)
          if (keys.has(line.account)) {
            d += line.debit_minor;
            c += line.credit_minor;
          }
        if (d === 0 && c === 0) return null;
        return { key: entry.key, date: entry.date, kind: entry.kind, memo: entry.memo, d, c };
      });
      const rows = moves.map(({ key, date, kind, memo, d, c }) => {
        balance += d - c;
        debit += d;
        credit += c;
        return {
          key,
          date,
          kind,
          memo,
          debit: fromMinor(d),
          credit: fromMinor(c),
          balance: fromMinor(balance),
        };
      });
      return {
        account: named(account),
        opening: fromMinor(opening),
        debit: fromMinor(debit),
        credit: fromMinor(credit),
        closing: fromMinor(opening + debit - credit),
        rows,
      };
    });
  },

  getJournal(payload: DaysInput & { limit?: unknown }, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, payload.from_day, payload.to_day);
      const asked = Math.floor(Number(payload.limit) || 0);
      const limit = Math.min(2000, Math.max(1, asked === 0 ? 300 : asked));
      const total =
        fold.entryCount(period.fromDay, period.toDay) +
        (await smallSourceCount(db, period.from, period.to));
      // Only the days that hold the newest `limit` folded entries need deriving again.
      const holding = fold.dayHolding(limit, period.toDay);
      const start = holding === null ? null : (await ledgerPeriod(db, holding, null)).from;
      const lo =
        start !== null && (period.from === null || start > period.from) ? start : period.from;
      const entries = (await windowEntries(db, lo, period.to, ALL_EVENTS, (entry) => entry))
        .reverse()
        .slice(0, limit);
      const chart = new Map((await loadChart(db)).map((a) => [a.key, a]));
      return {
        total,
        entries: entries.map((entry) => ({
          key: entry.key,
          date: entry.date,
          kind: entry.kind,
          memo: entry.memo,
          ...(entry.manual
            ? {
                manual: {
                  id: entry.manual.id,
                  reverses: entry.manual.reverses,
                  reversed: entry.manual.reversed,
                },
              }
            : {}),
          lines: entry.lines.map((line) => {
            const account = chart.get(line.account);
            return {
              key: line.account,
              code: account?.code ?? "",
              name: account?.name ?? line.account,
              debit: fromMinor(line.debit_minor),
              credit: fromMinor(line.credit_minor),
            };
          }),
        })),
      };
    });
  },

  getTrialBalance(payload: DaysInput, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, payload.from_day, payload.to_day);
      const trial = trialBalance(await loadChart(db), await ledgerTotals(db, fold, period));
      return {
        rows: trial.rows.map((row) => ({
          key: row.account.key,
          code: row.account.code,
          name: row.account.name,
          opening: fromMinor(row.opening),
          debit: fromMinor(row.debit),
          credit: fromMinor(row.credit),
          closing: fromMinor(row.closing),
        })),
        debit: fromMinor(trial.debit),
        credit: fromMinor(trial.credit),
        closing_debit: fromMinor(trial.closing_debit),
        closing_credit: fromMinor(trial.closing_credit),
      };
    });
  },

  getIncomeStatement(payload: DaysInput, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, payload.from_day, payload.to_day);
      const income = incomeStatement(await loadChart(db), await ledgerTotals(db, fold, period));
      const list = (lines: typeof income.revenue) =>
        lines.map(({ account: a, amount }) => ({
          key: a.key,
          code: a.code,
          name: a.name,
          amount: fromMinor(amount),
        }));
      return {
        revenue: list(income.revenue),
        expenses: list(income.expenses),
        revenue_total: fromMinor(income.revenue_total),
        expenses_total: fromMinor(income.expenses_total),
        profit: fromMinor(income.profit),
      };
    });
  },

  getBalanceSheet(payload: { at_day?: unknown }, { db }) {
    return withCurrentFold(db, async (fold) => {
      const period = await ledgerPeriod(db, null, payload.at_day);
      const sheet = balanceSheet(await loadChart(db), await ledgerTotals(db, fold, period));
      const list = (lines: typeof sheet.assets) =>
        lines.map((line) => ({
          key: line.account.key,
          code: line.account.code,
          name: line.account.name,
          amount: fromMinor(line.amount),
          group: line.account.group,
        }));
      return {
        assets: list(sheet.assets),
        liabilities: list(sheet.liabilities),
        equity: list(sheet.equity),
        assets_total: fromMinor(sheet.assets_total),
        liabilities_total: fromMinor(sheet.liabilities_total),
        equity_total: fromMinor(sheet.equity_total),
        profit: fromMinor(sheet.profit),
        balanced: sheet.balanced,
      };
    });
  },

  addAccount(payload: { name?: unknown; parent?: unknown }, { db, now, ctx }) {
    return addUserAccount(db, payload, { user_id: ctx.user_id, now });
  },

  async postJournalEntry(
    payload: { day?: unknown; memo?: unknown; lines?: unknown },
    { db, now, ctx },
  ) {
    const date = await manualEntryDate(db, payload.day, now);
    const given = Array.isArray(payload.lines) ? payload.lines : [];
    const lines = given.map((line) => {
      const l = plainObject(line);
      return {
        account: l.account,
        debit_minor: lineMinor(l.debit),
        credit_minor: lineMinor(l.credit),
      };
    });
    const posted = await postManualEntry(
      db,
      { date, memo: payload.memo, lines },
      { user_id: ctx.user_id, now },
    );
    return { id: posted.id, amount: fromMinor(posted.amount_minor) };
  },

  reverseJournalEntry(payload: { id?: unknown; reason?: unknown }, { db, now, ctx }) {
    return reverseManualEntry(db, payload, { user_id: ctx.user_id, now });
  },
});

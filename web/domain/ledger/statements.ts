/** Balances, trial balance, income statement and balance sheet from account totals, in hundredths. */
import type { LedgerAccount } from "./chart";
import type { LedgerEntry } from "./entries";

export interface AccountTotal {
  opening: number;
  debit: number;
  credit: number;
}

export type AccountTotals = Map<string, AccountTotal>;

export function addToTotals(
  totals: AccountTotals,
  account: string,
  part: "opening" | "movement",
  debit: number,
  credit: number,
): void {
  let total = totals.get(account);
  if (!total) {
    total = { opening: 0, debit: 0, credit: 0 };
    totals.set(account, total);
  }
  if (part === "opening") total.opening += debit - credit;
  else {
    total.debit += debit;
    total.credit += credit;
  }
}

/** Lines dated before `from` go to the opening; the rest to debit and credit. */
export function accountTotals(entries: readonly LedgerEntry[], from: string | null): AccountTotals {
  const totals: AccountTotals = new Map();
  for (const e of entries) {
    const part = from !== null && e.date < from ? "opening" : "movement";
    for (const line of e.lines)
      addToTotals(totals, line.account, part, line.debit_minor, line.credit_minor);
  }
  return totals;
}

export interface BalanceRow {
  account: LedgerAccount;
  level: number;
  debit_minor: number;
  credit_minor: number;
  balance_minor: number;
}

/** Every account with its subtree's debit and credit (totals taken without a `from`). */
export function accountBalances(
  chart: readonly LedgerAccount[],
  totals: AccountTotals,
): BalanceRow[] {
  const rows = new Map<string, BalanceRow>();
  for (const account of chart) {
    const t = totals.get(account.key);
    const parent = account.parent === null ? undefined : rows.get(account.parent);
    rows.set(account.key, {
      account,
      level: parent ? parent.level + 1 : 0,
      debit_minor: t?.debit ?? 0,
      credit_minor: t?.credit ?? 0,
      balance_minor: 0,
    });
  }
  // Tree order puts children after their parents: walking back adds each subtree once.
  for (let i = chart.length - 1; i >= 0; i--) {
    const row = rows.get(chart[i].key)!;
    const parent = chart[i].parent === null ? undefined : rows.get(chart[i].parent!);
    if (parent) {
      parent.debit_minor += row.debit_minor;
      parent.credit_minor += row.credit_minor;
    }
  }
  return chart.map((account) => {
    const row = rows.get(account.key)!;
    row.balance_minor = row.debit_minor - row.credit_minor;
    return row;
  });
}

export interface TrialRow {
  account: LedgerAccount;
  opening: number;
  debit: number;
  credit: number;
  closing: number;
}

export function trialBalance(chart: readonly LedgerAccount[], totals: AccountTotals) {
  const rows: TrialRow[] = [];
  for (const account of chart) {
    if (account.group) continue;
    const t = totals.get(account.key) ?? { opening: 0, debit: 0, credit: 0 };
    if (t.opening === 0 && t.debit === 0 && t.credit === 0) continue;
    rows.push({ account, ...t, closing: t.opening + t.debit - t.credit });
  }
  const sum = (pick: (row: TrialRow) => number) => rows.reduce((s, row) => s + pick(row), 0);
  return {
    rows,
    debit: sum((r) => r.debit),
    credit: sum((r) => r.credit),
    closing_debit: sum((r) => Math.max(r.closing, 0)),
    closing_credit: sum((r) => Math.max(-r.closing, 0)),
  };
}

export function incomeStatement(chart: readonly LedgerAccount[], totals: AccountTotals) {
  const lines = (kind: "revenue" | "expense") =>
    chart
      .filter((a) => !a.group && a.kind === kind)
      .map((account) => {
        const t = totals.get(account.key) ?? { opening: 0, debit: 0, credit: 0 };
        return { account, amount: kind === "revenue" ? t.credit - t.debit : t.debit - t.credit };
      })
      .filter((line) => line.amount !== 0);
  const revenue = lines("revenue");
  const expenses = lines("expense");
  const revenueTotal = revenue.reduce((s, l) => s + l.amount, 0);
  const expensesTotal = expenses.reduce((s, l) => s + l.amount, 0);
  return {
    revenue,
    expenses,
    revenue_total: revenueTotal,
    expenses_total: expensesTotal,
    profit: revenueTotal - expensesTotal,
  };
}

export function balanceSheet(chart: readonly LedgerAccount[], totals: AccountTotals) {
  const balances = accountBalances(chart, totals);
  const b = (key: string) => balances.find((row) => row.account.key === key)?.balance_minor ?? 0;
  const profit = -b("4") - b("5");
  const list = (parent: string, sign: 1 | -1) =>
    balances
      .filter(
        (row) => row.account.parent === parent && (row.balance_minor !== 0 || row.account.group),
      )
      .map((row) => ({ account: row.account, amount: sign * row.balance_minor }));
  const assetsTotal = b("1");
  const liabilitiesTotal = -b("2");
  const equityTotal = -b("3") + profit;
  return {
    assets: list("1", 1),
    liabilities: list("2", -1),
    equity: list("3", -1),
    assets_total: assetsTotal,
    liabilities_total: liabilitiesTotal,
    equity_total: equityTotal,
    profit,
    balanced: assetsTotal === liabilitiesTotal + equityTotal,
  };
}

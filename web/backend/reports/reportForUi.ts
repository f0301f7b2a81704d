/** The report in pounds and units, as the screens take it. */
import { fromMilli, fromMinor } from "../../domain/money";
import type { CashierSales } from "./cashierSales";
import type { PeriodTotals } from "./reportQueries";
import type { SalesReportMinor } from "./salesReport";

const totalsInPounds = (totals: PeriodTotals) => ({
  invoices: totals.invoices,
  sales: fromMinor(totals.sales_minor),
  profit: fromMinor(totals.profit_minor),
  expenses: fromMinor(totals.expenses_minor),
});

export function cashierForUi(row: CashierSales) {
  return {
    user_id: row.user_id,
    name: row.name,
    invoices: row.invoices,
    cash: fromMinor(row.cash_minor),
    card: fromMinor(row.card_minor),
    wallet: fromMinor(row.wallet_minor),
    debt: fromMinor(row.debt_minor),
    total: fromMinor(row.total_minor),
  };
}

export function reportForUi(report: SalesReportMinor) {
  return {
    period: report.period,
    from_day: report.from_day,
    to_day: report.to_day,
    today: report.today,
    current: report.current,
    ...totalsInPounds(report),
    previous: {
      from_day: report.previous.from_day,
      to_day: report.previous.to_day,
      ...totalsInPounds(report.previous),
    },
    payments: report.payments.map((row) => ({
      payment: row.payment,
      invoices: row.invoices,
      total: fromMinor(row.total_minor),
    })),
    top: report.top.map((row) => ({
      name: row.name,
      unit: row.unit ?? "",
      qty: fromMilli(row.qty_milli),
      total: fromMinor(row.total_minor),
    })),
    expense_categories: report.expense_categories.map((row) => ({
      category: row.category,
      total: fromMinor(row.total_minor),
    })),
    cashiers: report.cashiers.map(cashierForUi),
    series: report.series.map((point) => ({
      key: point.key,
      invoices: point.invoices,
      sales: fromMinor(point.sales_minor),
      profit: fromMinor(point.profit_minor),
      expenses: fromMinor(point.expenses_minor),
    })),
  };
}

export type SalesReport = ReturnType<typeof reportForUi>;

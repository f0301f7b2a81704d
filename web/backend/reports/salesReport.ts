/** A business day, week or month of sales and expenses, computed anew on each request. */
import { businessDate, dayRange, sqlBusinessDate } from "../../domain/dates";
import {
  checkPeriod,
  datesBetween,
  dayHourKeys,
  periodRange,
  shiftPeriod,
  validateDay,
  type PeriodDays,
  type ReportPeriod,
} from "../../domain/reports/periods";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readDayStartMinute } from "../shop/readShopSettings";
import { cashierSales, type CashierSales } from "./cashierSales";
import {
  expenseCategories,
  expensesByKey,
  paymentFigures,
  periodTotals,
  salesByKey,
  topItems,
  type CategoryFigure,
  type PaymentFigure,
  type PeriodTotals,
  type TimeRange,
  type TopItem,
} from "./reportQueries";

export interface SeriesPoint {
  key: string;
  invoices: number;
  sales_minor: number;
  profit_minor: number;
  expenses_minor: number;
}

/** The report in hundredths and thousandths. */
export interface SalesReportMinor extends PeriodDays, PeriodTotals {
  period: ReportPeriod;
  today: string;
  current: boolean;
  previous: PeriodDays & PeriodTotals;
  payments: PaymentFigure[];
  top: TopItem[];
  expense_categories: CategoryFigure[];
  cashiers: CashierSales[];
  series: SeriesPoint[];
}

export function timeRange(days: PeriodDays, dayStart: number): TimeRange {
  const { from, to } = dayRange(days.from_day, days.to_day, dayStart);
  return { from: from!, to: to! };
}

async function reportSeries(
  db: DbHandle,
  period: ReportPeriod,
  days: PeriodDays,
  range: TimeRange,
  dayStart: number,
): Promise<SeriesPoint[]> {
  const byHour = period === "day";
  const keys = byHour ? dayHourKeys(dayStart) : datesBetween(days.from_day, days.to_day);
  const keySql = byHour
    ? "strftime('%H', created_at, 'localtime')"
    : sqlBusinessDate("created_at", dayStart);
  const points = new Map<string, SeriesPoint>(
    keys.map((key) => [
      key,
      { key, invoices: 0, sales_minor: 0, profit_minor: 0, expenses_minor: 0 },
    ]),
  );
  for (const group of await salesByKey(db, range, keySql)) {
    const point = points.get(group.key);
    if (!point) continue;
    point.invoices = group.invoices;
    point.sales_minor = group.sales_minor;
    point.profit_minor = group.profit_minor;
  }
  for (const group of await expensesByKey(db, range, keySql)) {
    const point = points.get(group.key);
    if (point) point.expenses_minor = group.expenses_minor;
  }
  return [...points.values()];
}

export async function salesReport(
  db: DbHandle,
  request: { period?: unknown; day?: unknown; now: string },
): Promise<SalesReportMinor> {
  const period = checkPeriod(request.period);
  const dayStart = await readDayStartMinute(db);
  const today = businessDate(request.now, dayStart);
  const asked =
    request.day === undefined || request.day === null || request.day === ""
      ? today
      : validateDay(request.day);
  const days = periodRange(period, asked);
  const range = timeRange(days, dayStart);
  const previousDays = periodRange(period, shiftPeriod(period, days.from_day, -1));
  const previousRange = timeRange(previousDays, dayStart);

  return {
    period,
    ...days,
    today,
    current: days.from_day <= today && today <= days.to_day,
    ...(await periodTotals(db, range)),
    previous: { ...previousDays, ...(await periodTotals(db, previousRange)) },
    payments: await paymentFigures(db, range),
    top: await topItems(db, range),
    expense_categories: await expenseCategories(db, range),
    cashiers: await cashierSales(db, range),
    series: await reportSeries(db, period, days, range, dayStart),
  };
}

// What the report's chart shows: the busy hours of a day (at least 12 when the day has them), or
// every date of a week or month, and each bar's height.
import type { ReportPeriod } from "./periods";

export interface ChartPoint {
  key: string;
  invoices: number;
  sales: number;
  profit: number;
  expenses: number;
}

const MIN_HOURS = 12;

/** A day's hours from the first to the last with invoices, widened earlier then later to 12. */
export function visibleHours<T extends ChartPoint>(series: readonly T[]): T[] {
  const busy = series.flatMap((point, i) => (point.invoices > 0 ? [i] : []));
  if (busy.length === 0) return [];
  let first = busy[0];
  let last = busy[busy.length - 1];
  let earlier = true;
  while (last - first + 1 < MIN_HOURS && (first > 0 || last < series.length - 1)) {
    if ((earlier && first > 0) || last >= series.length - 1) first--;
    else last++;
    earlier = !earlier;
  }
  return series.slice(first, last + 1);
}

export function chartPoints<T extends ChartPoint>(period: ReportPeriod, series: readonly T[]): T[] {
  return period === "day" ? visibleHours(series) : [...series];
}

/** The bars of one point: sales alone, or in a week sales, profit (never below 0) and expenses. */
export const barValues = (period: ReportPeriod, point: ChartPoint): number[] =>
  period === "week" ? [point.sales, Math.max(0, point.profit), point.expenses] : [point.sales];

/** Percent of the chart's height: at least 3, the largest value (at least 1) is 100. */
export function barHeight(value: number, largest: number): number {
  return Math.max(3, (value / Math.max(1, largest)) * 100);
}

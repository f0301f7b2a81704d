import type { SalesReport } from "../../backend/reports/reportForUi";
import { countedText, INVOICES } from "../../domain/countedNoun";
import { parseDay } from "../../domain/dates";
import { barHeight, barValues, chartPoints } from "../../domain/reports/reportChart";
import { formatMoney } from "../format/format";

const CHART_TITLES = { day: "المبيعات حسب الساعة", week: "أيام الأسبوع", month: "أيام الشهر" };
const BAR_CLASSES = ["sales", "profit", "expenses"];

const dateFormat = (options: Intl.DateTimeFormatOptions) =>
  new Intl.DateTimeFormat("ar-u-nu-latn", { ...options, timeZone: "UTC" });
const HOUR = dateFormat({ hour: "numeric" });
const WEEKDAY = dateFormat({ weekday: "short" });
const DAY_NUMBER = dateFormat({ day: "numeric" });
const FULL_DATE = dateFormat({ weekday: "long", day: "numeric", month: "long" });

const onDay = (day: string) => new Date(parseDay(day) ?? Number.NaN);
const hourLabel = (hour: string) => HOUR.format(Date.UTC(2000, 0, 1, Number(hour)));
const invoicesText = (n: number) => countedText(n, INVOICES);

/** Sales by hour of a day or by date of a week or month; a date's bar opens that day's report. */
export function ReportChart(props: {
  report: SalesReport;
  emptyText: string;
  onOpenDay: (day: string) => void;
}) {
  const { report } = props;
  const { period } = report;
  const points = chartPoints(period, report.series);
  if (points.length === 0 || (report.invoices === 0 && report.expenses === 0))
    return <div className="empty-state compact">{props.emptyText}</div>;
  const largest = Math.max(...points.flatMap((point) => barValues(period, point)));
  return (
    <section className="report-chart">
      <div className="panel-title">{CHART_TITLES[period]}</div>
      {period === "week" && (
        <div className="chart-legend">
          <span className="sales"> المبيعات</span>
          <span className="profit"> الأرباح</span>
          <span className="expenses"> المصاريف</span>
        </div>
      )}
      <div className="chart-bars">
        {points.map((point) => {
          const label =
            period === "day"
              ? hourLabel(point.key)
              : period === "week"
                ? `${WEEKDAY.format(onDay(point.key))} ${DAY_NUMBER.format(onDay(point.key))}`
                : DAY_NUMBER.format(onDay(point.key));
          const full = period === "day" ? label : FULL_DATE.format(onDay(point.key));
          const tip = `${full}: المبيعات ${formatMoney(point.sales)} · ${invoicesText(point.invoices)}`;
          const bars = barValues(period, point).map((value, i) => (
            <span
              key={BAR_CLASSES[i]}
              className={`chart-bar ${BAR_CLASSES[i]}`}
              style={{ height: `${barHeight(value, largest)}%` }}
            />
          ));
          return period === "day" ? (
            <div key={point.key} className="chart-column" title={tip}>
              <div className="chart-stack">{bars}</div>
              <small>{label}</small>
            </div>
          ) : (
            <button
              key={point.key}
              type="button"
              className="chart-column"
              title={tip}
              aria-label={`افتح تقرير ${full}`}
              onClick={() => props.onOpenDay(point.key)}
            >
              <div className="chart-stack">{bars}</div>
              <small>{label}</small>
            </button>
          );
        })}
      </div>
      {period !== "day" && <p className="muted">اضغط يومًا لترى تقريره.</p>}
    </section>
  );
}

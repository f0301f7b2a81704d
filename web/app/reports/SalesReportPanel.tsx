import { ChevronLeft, ChevronRight, FileSpreadsheet, MessageCircle, Printer } from "lucide-react";
import { countedText, INVOICES } from "../../domain/countedNoun";
import { unitQuantityText } from "../../domain/unitQuantity";
import { useCallback, useState } from "react";
import type { SalesReport } from "../../backend/reports/reportForUi";
import { dbCall } from "../../boot/desktopCall";
import { useBusinessToday } from "../shared/useBusinessToday";
import { shiftPeriod, type ReportPeriod } from "../../domain/reports/periods";
import { REPORT_PAYMENT_LABELS, reportLines } from "../../domain/reports/reportLines";
import {
  periodTitle,
  previousPeriodLabel,
  relativePeriodLabel,
} from "../../domain/reports/reportTitles";
import { formatMoney, formatNumber } from "../format/format";
import { failureText, type DbCall } from "../products/productsPageProps";
import { ChoiceChips } from "../ui/ChoiceChips";
import { MetricCard } from "../ui/MetricCard";
import { MiniList } from "../ui/MiniList";
import { CashierTable } from "./CashierTable";
import { savedFileText } from "../shared/savedPath";
import { exportInvoicesCsv } from "./invoicesCsv";
import { ReportChart } from "./ReportChart";
import { printReport, sendReportOnWhatsApp, WHATSAPP_NOT_OPENED } from "./reportOutputs";
import { isFresh, useSalesReport } from "./useSalesReport";

export interface SalesReportPanelProps {
  token: string;
  notify: (text: string, type?: "ok" | "err") => void;
  shopName: string | null;
  dayStart: number;
  invoicesKey: unknown;
  expensesKey: unknown;
}

const PERIODS = [
  ["day", "يومي"],
  ["week", "أسبوعي"],
  ["month", "شهري"],
] as const;

const WORDS = {
  day: ["اليوم السابق", "اليوم التالي", "إلى اليوم", "لا مبيعات في هذا اليوم"],
  week: ["الأسبوع السابق", "الأسبوع التالي", "إلى هذا الأسبوع", "لا مبيعات في هذا الأسبوع"],
  month: ["الشهر السابق", "الشهر التالي", "إلى هذا الشهر", "لا مبيعات في هذا الشهر"],
} as const;

const invoicesText = (n: number) => countedText(n, INVOICES);

function Metrics({ report }: { report: SalesReport }) {
  const before = previousPeriodLabel(report);
  const previous = report.previous;
  const net = report.profit - report.expenses;
  const note = (value: number) => `${before}: ${formatMoney(value)}`;
  return (
    <div className="metric-grid">
      <MetricCard
        label="المبيعات"
        value={formatMoney(report.sales)}
        tone="blue"
        notes={[invoicesText(report.invoices), note(previous.sales)]}
      />
      <MetricCard
        label="الأرباح"
        value={formatMoney(report.profit)}
        tone="green"
        notes={[note(previous.profit)]}
      />
      <MetricCard
        label="المصاريف"
        value={formatMoney(report.expenses)}
        notes={[note(previous.expenses)]}
      />
      <MetricCard
        label="الصافي"
        value={formatMoney(net)}
        tone={net < 0 ? "loss" : "gold"}
        notes={[note(previous.profit - previous.expenses)]}
      />
    </div>
  );
}

/** The day, week or month report with its chart and lists, printed, sent or exported as CSV. */
export function SalesReportPanel(props: SalesReportPanelProps) {
  const { token, notify, dayStart } = props;
  const call = useCallback(((action, payload) => dbCall(action, payload, token)) as DbCall, [
    token,
  ]);
  const [period, setPeriod] = useState<ReportPeriod>("day");
  const today = useBusinessToday(dayStart);
  const [day, setDay] = useState(today);
  // A panel left open on today moves on with the business day; one on another day stays there.
  const [followed, setFollowed] = useState(today);
  if (followed !== today) {
    setFollowed(today);
    if (day === followed) setDay(today);
  }
  const [printing, setPrinting] = useState(false);
  const { report, failed, retry } = useSalesReport(call, period, day, props, notify);
  const fresh = isFresh(report, period, day);
  const failure = failed && (
    <p className="report-failure" role="alert">
      تعذّر حساب التقرير.{" "}
      <button type="button" className="ghost-button" onClick={retry}>
        إعادة المحاولة
      </button>
    </p>
  );
  const [previousWord, nextWord, backWord, emptyText] = WORDS[period];

  const lines = () => reportLines(report!, { shop: props.shopName ?? undefined });

  const next = () => {
    if (!report) return;
    const target = shiftPeriod(period, day, 1);
    if (target > report.today) return;
    setDay(target);
  };

  const print = async () => {
    if (!report) return;
    setPrinting(true);
    try {
      await printReport(lines());
      notify("أُرسل التقرير إلى الطابعة");
    } catch (error) {
      notify(failureText(error, "تعذّرت الطباعة"), "err");
    } finally {
      setPrinting(false);
    }
  };

  const whatsApp = async () => {
    if (!(await sendReportOnWhatsApp(lines()))) notify(WHATSAPP_NOT_OPENED, "err");
  };

  const csv = async () => {
    if (!report) return;
    const answer = await exportInvoicesCsv(call, {
      period: report.period,
      from_day: report.from_day,
      to_day: report.to_day,
    });
    if ("failure" in answer) notify(answer.failure, "err");
    else if ("saved" in answer) notify(savedFileText("حُفظت الفواتير", answer.saved));
  };

  if (!report)
    return (
      <section className="panel sales-report">
        {failure || <div className="empty-state compact">جارٍ الحساب…</div>}
      </section>
    );

  const relative = relativePeriodLabel(report);
  return (
    <section
      className={fresh ? "panel sales-report" : "panel sales-report report-stale"}
      aria-busy={!fresh && !failed}
    >
      {failure}
      <ChoiceChips label="نوع التقرير" value={period} options={PERIODS} onChange={setPeriod} />
      <div className="report-nav">
        <button
          type="button"
          aria-label={previousWord}
          onClick={() => setDay(shiftPeriod(period, day, -1))}
        >
          <ChevronRight aria-hidden="true" />
        </button>
        <div className="report-when">
          {relative ? (
            <>
              <strong>{relative}</strong>
              <small>{periodTitle(report)}</small>
            </>
          ) : (
            <strong>{periodTitle(report)}</strong>
          )}
        </div>
        <button
          type="button"
          aria-label={nextWord}
          disabled={!fresh || report.current}
          onClick={next}
        >
          <ChevronLeft aria-hidden="true" />
        </button>
        {fresh && !report.current && (
          <button type="button" className="ghost-button" onClick={() => setDay(report.today)}>
            {backWord}
          </button>
        )}
      </div>
      <div className="form-actions">
        <button
          type="button"
          className="secondary-button"
          disabled={printing}
          onClick={() => void print()}
        >
          <Printer size={16} aria-hidden="true" /> طباعة
        </button>
        <button type="button" className="secondary-button" onClick={() => void whatsApp()}>
          <MessageCircle size={16} aria-hidden="true" /> واتساب
        </button>
        <button type="button" className="secondary-button" onClick={() => void csv()}>
          <FileSpreadsheet size={16} aria-hidden="true" /> CSV
        </button>
      </div>
      <Metrics report={report} />
      <ReportChart
        report={report}
        emptyText={emptyText}
        onOpenDay={(date) => {
          setPeriod("day");
          setDay(date);
        }}
      />
      <div className="report-lists">
        <section>
          <div className="panel-title">الأكثر مبيعًا</div>
          <MiniList
            rows={report.top.map((row) => ({
              title: row.name,
              meta: `${unitQuantityText(row.qty, row.unit)} · ${formatMoney(row.total)}`,
            }))}
            empty={emptyText}
          />
        </section>
        <section>
          <div className="panel-title">طرق الدفع</div>
          <MiniList
            rows={report.payments.map((row) => ({
              title: REPORT_PAYMENT_LABELS[row.payment] ?? row.payment,
              meta: `${formatMoney(row.total)} · ${formatNumber(row.invoices)}`,
            }))}
            empty="لا مدفوعات"
          />
        </section>
        <section>
          <div className="panel-title">المصاريف</div>
          <MiniList
            rows={report.expense_categories.map((row) => ({
              title: row.category,
              meta: formatMoney(row.total),
            }))}
            empty="لا مصاريف"
          />
        </section>
      </div>
      <CashierTable cashiers={report.cashiers} />
    </section>
  );
}

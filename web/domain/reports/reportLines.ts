// A period report as lines of text, for the printed report and the WhatsApp message.
import type { ReportPeriod } from "./periods";
import { periodTitle } from "./reportTitles";
import { wallClock } from "../localTime";

export interface ReportLine {
  kind: "title" | "note" | "gap" | "head" | "pair";
  text?: string;
  label?: string;
  value?: string;
  strong?: boolean;
}

export const REPORT_PAYMENT_LABELS: Readonly<Record<string, string>> = {
  cash: "نقدي",
  card: "بطاقة",
  wallet: "محفظة",
  debt: "آجل",
  delivery: "توصيل",
};

/** The report as `getReport` answers it, in pounds and units. */
export interface ReportFigures {
  period: ReportPeriod;
  from_day: string;
  to_day: string;
  today: string;
  current: boolean;
  invoices: number;
  sales: number;
  profit: number;
  expenses: number;
  payments: Array<{ payment: string; invoices: number; total: number }>;
  top: Array<{ name: string; qty: number; total: number }>;
  expense_categories: Array<{ category: string; total: number }>;
  cashiers: Array<{ name: string; invoices: number; total: number }>;
}

const NUMBER = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });
export const reportNumber = (value: number): string => NUMBER.format(value);
const money = (value: number) => `${reportNumber(value)} ل.س`;
const PERIOD_WORDS = { day: "يوم", week: "أسبوع", month: "شهر" } as const;

const pair = (label: string, value: string, strong = false): ReportLine =>
  strong ? { kind: "pair", label, value, strong } : { kind: "pair", label, value };
const GAP: ReportLine = { kind: "gap" };

export function reportLines(
  report: ReportFigures,
  { shop, at }: { shop?: string; at?: Date } = {},
): ReportLine[] {
  const lines: ReportLine[] = [
    { kind: "title", text: `تقرير ${PERIOD_WORDS[report.period]} ${periodTitle(report)}` },
  ];
  if (shop) lines.push({ kind: "note", text: shop });
  if (report.current) {
    const time = wallClock(at ?? new Date());
    const minute = String(time.getUTCMinutes()).padStart(2, "0");
    lines.push({ kind: "note", text: `حتى الساعة ${time.getUTCHours()}:${minute}` });
  }
  lines.push(
    GAP,
    pair("المبيعات", money(report.sales), true),
    pair("عدد الفواتير", reportNumber(report.invoices)),
    pair("الأرباح", money(report.profit)),
    pair("المصاريف", money(report.expenses)),
    pair("الصافي", money(report.profit - report.expenses), true),
  );
  if (report.payments.length > 0) {
    lines.push(GAP, { kind: "head", text: "طرق الدفع" });
    for (const row of report.payments)
      lines.push(pair(REPORT_PAYMENT_LABELS[row.payment] ?? row.payment, money(row.total)));
  }
  if (report.cashiers.length > 1) {
    lines.push(GAP, { kind: "head", text: "مبيعات كل كاشير" });
    for (const row of report.cashiers)
      lines.push(
        pair(
          `${row.name} (${row.invoices} ${row.invoices === 1 ? "فاتورة" : "فواتير"})`,
          money(row.total),
        ),
      );
  }
  if (report.top.length > 0) {
    lines.push(GAP, { kind: "head", text: "الأكثر مبيعًا" });
    for (const row of report.top.slice(0, 5))
      lines.push(pair(`${row.name} × ${reportNumber(row.qty)}`, money(row.total)));
  }
  if (report.expense_categories.length > 0) {
    lines.push(GAP, { kind: "head", text: "المصاريف" });
    for (const row of report.expense_categories) lines.push(pair(row.category, money(row.total)));
  }
  return lines;
}

export function reportWhatsAppText(lines: readonly ReportLine[]): string {
  return lines
    .map((line) => {
      if (line.kind === "gap") return "";
      if (line.kind === "pair") return `${line.label}: ${line.value}`;
      if (line.kind === "note") return line.text ?? "";
      return `*${line.text ?? ""}*`;
    })
    .join("\n")
    .replace(/\n{3,}/g, "\n\n");
}

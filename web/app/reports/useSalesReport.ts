import { useCallback, useEffect, useRef, useState } from "react";
import type { SalesReport } from "../../backend/reports/reportForUi";
import type { ReportPeriod } from "../../domain/reports/periods";
import { failureText, type DbCall } from "../products/productsPageProps";

export interface ReportRefresh {
  dayStart: number;
  /** The loaded invoices and expenses: a new list means the books changed. */
  invoicesKey: unknown;
  expensesKey: unknown;
}

export interface SalesReportState {
  report: SalesReport | null;
  /** The latest request failed: what shows is older than what was asked for. */
  failed: boolean;
  retry: () => void;
}

/**
 * The period report, asked again when the period, the day, the day start or a refresh key
 * changes, or on a retry; only the latest request's answer is kept, and the last report stays
 * until it comes.
 */
export function useSalesReport(
  call: DbCall,
  period: ReportPeriod,
  day: string,
  refresh: ReportRefresh,
  notify: (text: string, type?: "ok" | "err") => void,
): SalesReportState {
  const [report, setReport] = useState<SalesReport | null>(null);
  const [failed, setFailed] = useState(false);
  const [tries, setTries] = useState(0);
  const tell = useRef(notify);
  tell.current = notify;
  const { dayStart, invoicesKey, expensesKey } = refresh;
  useEffect(() => {
    let latest = true;
    setFailed(false);
    call("getReport", { period, day }).then(
      (answer) => latest && setReport(answer),
      (error: unknown) => {
        if (!latest) return;
        setFailed(true);
        tell.current(failureText(error, "تعذّر حساب التقرير"), "err");
      },
    );
    return () => {
      latest = false;
    };
  }, [call, period, day, dayStart, invoicesKey, expensesKey, tries]);
  const retry = useCallback(() => setTries((n) => n + 1), []);
  return { report, failed, retry };
}

/** The report is of the chosen period and holds the chosen day. */
export const isFresh = (report: SalesReport | null, period: ReportPeriod, day: string) =>
  report !== null && report.period === period && report.from_day <= day && day <= report.to_day;

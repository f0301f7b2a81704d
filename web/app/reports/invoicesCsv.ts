import { csvFileText } from "../../domain/exports/csv";
import type { DbCall } from "../products/productsPageProps";

export interface ExportPeriod {
  period: "day" | "week" | "month";
  from_day: string;
  to_day: string;
}

/** "dafrel-invoices-" and the month, the day, or a week's first and last day joined by "_". */
export function invoicesFileName({ period, from_day, to_day }: ExportPeriod): string {
  const part =
    period === "month"
      ? from_day.slice(0, 7)
      : period === "day"
        ? from_day
        : `${from_day}_${to_day}`;
  return `dafrel-invoices-${part}.csv`;
}

/** Hands the file to the web view as the page's own download; the shell saves it. */
export function downloadFile(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has read the blob by the time a minute has passed.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** The period's posted invoices as a CSV download; answers the error text to show, or null. */
export async function exportInvoicesCsv(
  dbCall: DbCall,
  period: ExportPeriod,
  download: (blob: Blob, name: string) => void = downloadFile,
): Promise<string | null> {
  try {
    const rows = await dbCall("exportInvoices", {
      from_day: period.from_day,
      to_day: period.to_day,
    });
    if (rows.length === 0) return "لا فواتير في هذه الفترة";
    const blob = new Blob([csvFileText(rows as unknown as Record<string, unknown>[])], {
      type: "text/csv;charset=utf-8",
    });
    download(blob, invoicesFileName(period));
    return null;
  } catch (error) {
    return error instanceof Error && error.message ? error.message : "تعذّر التصدير";
  }
}

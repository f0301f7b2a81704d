import { desktopCall } from "../../boot/desktopCall";
import { base64OfBytes } from "../../domain/base64";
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

/** Where a saved table went: its path, or null when the owner cancelled the save dialog. */
export type SaveTable = (bytes: Uint8Array, name: string) => Promise<string | null>;

/** Saves through the program's own save dialog, which answers the path it wrote. */
export const saveTableFile: SaveTable = async (bytes, name) => {
  const saved = await desktopCall("files.save", {
    kind: "csv",
    name: name.replace(/\.csv$/, ""),
    title: "حفظ الفواتير",
    base64: base64OfBytes(bytes),
  });
  return "path" in saved && saved.path ? saved.path : null;
};

export type ExportAnswer = { saved: string } | { cancelled: true } | { failure: string };

/** The period's posted invoices saved as a CSV file (with its BOM, for spreadsheets). */
export async function exportInvoicesCsv(
  dbCall: DbCall,
  period: ExportPeriod,
  save: SaveTable = saveTableFile,
): Promise<ExportAnswer> {
  try {
    const rows = await dbCall("exportInvoices", {
      from_day: period.from_day,
      to_day: period.to_day,
    });
    if (rows.length === 0) return { failure: "لا فواتير في هذه الفترة" };
    const text = csvFileText(rows as unknown as Record<string, unknown>[]);
    const path = await save(new TextEncoder().encode(text), invoicesFileName(period));
    return path === null ? { cancelled: true } : { saved: path };
  } catch (error) {
    return { failure: error instanceof Error && error.message ? error.message : "تعذّر التصدير" };
  }
}

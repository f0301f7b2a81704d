import type { OperationAnswer } from "../../backend/operations/operationTable";
import type { ProgressReport } from "../../backend/progress";
import { CLIENTS, countedText, INVOICES, ITEMS } from "../../domain/countedNoun";
import { formatNumber } from "../format/format";

const STEP_WORDS: Record<Exclude<ProgressReport["step"], "backup">, string> = {
  products: "الأصناف",
  clients: "الزبائن",
  invoices: "الفواتير",
  debt_txns: "الديون",
  expenses: "المصاريف",
};

/** The line under the button while the old data move in. */
export function legacyProgressText(report: ProgressReport): string {
  if (report.step === "backup") return "جارٍ أخذ نسخة احتياطية قبل النقل…";
  const words = `جارٍ نقل ${STEP_WORDS[report.step]}`;
  if (!report.total) return `${words}…`;
  return `${words}: ${formatNumber(report.done ?? 0)} من ${formatNumber(report.total)}`;
}

type Imported = NonNullable<OperationAnswer<"importLegacy">>;

export function legacyDoneText({ shop, stats }: Imported): string {
  const counts = [
    countedText(stats.products, ITEMS),
    countedText(stats.clients, CLIENTS),
    countedText(stats.invoices, INVOICES),
  ];
  return `تم نقل بيانات ${shop}: ${counts.join("، ")}`;
}

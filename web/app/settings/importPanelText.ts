/** The import panel's words: row and column choices, the ready line and the result line. */
import type { ClientImportAnswer } from "../../backend/import/clientImport";
import type { ProductImportAnswer } from "../../backend/import/productImport";
import type { CandidateRows } from "../../domain/sheets/candidateRows";
import type { ImportField, ImportKind } from "../../domain/sheets/headerSynonyms";
import type { SheetRows } from "../../domain/sheets/sheetRows";
import { CLIENTS, countedText, ITEMS, ITEMS_AFTER, ROWS } from "../../domain/countedNoun";
import { cutToCodePoints } from "../../domain/text";
import { formatNumber } from "../format/format";

export const HEADER_CHOICE_ROWS = 30;
const MAX_COLUMNS = 60;

export function fieldLabel(kind: ImportKind, field: ImportField, restaurant: boolean): string {
  if (kind === "clients") {
    const labels: Record<string, string> = {
      name: "الاسم *",
      phone: "الهاتف",
      balance: "الرصيد",
      debit: "مدين (عليه)",
      credit: "دائن (له)",
    };
    return labels[field];
  }
  const labels: Record<string, string> = {
    name: "اسم الصنف *",
    code: restaurant ? "الرمز" : "الرمز أو الباركود",
    sell: "سعر البيع",
    buy: "الكلفة",
    qty: "الكمية",
    unit: "الوحدة",
    category: "المجموعة",
  };
  return labels[field];
}

/** "السطر <n>: " and the row's first four non-empty cells, cut to 60 characters. */
export function headerRowLabel(row: readonly string[], index: number): string {
  const cells = row.filter((cell) => cell.trim() !== "").slice(0, 4);
  return cutToCodePoints(`السطر ${index + 1}: ${cells.join(" · ")}`, 60);
}

/** As many columns as the longest of the 30 rows from the header row has, at most 60. */
export function columnCount(rows: SheetRows, headerIndex: number): number {
  const from = Math.max(0, headerIndex);
  const lengths = rows.slice(from, from + HEADER_CHOICE_ROWS).map((row) => row.length);
  return Math.min(Math.max(0, ...lengths), MAX_COLUMNS);
}

/** The header cell's text (or "العمود <n>") and the first value below it. */
export function columnLabel(rows: SheetRows, headerIndex: number, column: number): string {
  const header = (rows[headerIndex]?.[column] ?? "").trim();
  const name = header || `العمود ${column + 1}`;
  const sample = rows
    .slice(headerIndex + 1)
    .map((row) => (row[column] ?? "").trim())
    .find((value) => value !== "");
  return sample ? `${name} — ${cutToCodePoints(sample, 24)}` : name;
}

/** What is ready to go ("جاهز للنقل: 4 أصناف"), and per reason how many rows are left out. */
export function readyLine(kind: ImportKind, candidates: CandidateRows<object>): string {
  let line = `جاهز للنقل: ${countedText(candidates.items.length, importNoun(kind))}`;
  if (candidates.skipped.length > 0) {
    const counts = new Map<string, number>();
    for (const { reason } of candidates.skipped) counts.set(reason, (counts.get(reason) ?? 0) + 1);
    const parts = [...counts].map(([reason, count]) => `${formatNumber(count)} ${reason}`);
    line += ` · يُترك ${parts.join("، ")}`;
  }
  return line;
}

const importNoun = (kind: ImportKind) => (kind === "products" ? ITEMS : CLIENTS);

/** The send button: "انقل 4 أصناف", or "انقل" while nothing is ready. */
export const moveLabel = (kind: ImportKind, count: number) =>
  count > 0 ? `انقل ${countedText(count, importNoun(kind))}` : "انقل";

export function productResultLine(answer: ProductImportAnswer): string {
  let line = answer.added > 0 ? `أُضيف ${countedText(answer.added, ITEMS)}` : "لم يُضف أي صنف";
  if (answer.updated > 0) line += `، وحُدّثت أسعار ${countedText(answer.updated, ITEMS_AFTER)}`;
  if (answer.skipped > 0)
    line += `، وتُرك ${countedText(answer.skipped, ITEMS)} مما كان موجودًا من قبل`;
  if (answer.invalid.length > 0)
    line += `، ورُفض من الملف ${countedText(answer.invalid.length, ROWS)}`;
  return `${line}.`;
}

export function clientResultLine(answer: ClientImportAnswer & { opening: number }): string {
  let line = answer.added > 0 ? `أُضيف ${countedText(answer.added, CLIENTS)}` : "لم يُضف أي زبون";
  const opening = Math.round(answer.opening);
  if (opening !== 0) line += `، ومجموع أرصدتهم ${formatNumber(opening)} ل.س`;
  if (answer.skipped > 0)
    line += `، وتُرك ${countedText(answer.skipped, CLIENTS)} مما كان موجودًا من قبل (وأرصدتهم كما هي)`;
  return `${line}.`;
}

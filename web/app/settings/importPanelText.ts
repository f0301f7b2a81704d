/** The import panel's words: row and column choices, the ready line and the result line. */
import type { ClientImportAnswer } from "../../backend/import/clientImport";
import type { ProductImportAnswer } from "../../backend/import/productImport";
import type { CandidateRows, CutCell, SkippedRow } from "../../domain/sheets/candidateRows";
import type { ImportField, ImportKind } from "../../domain/sheets/headerSynonyms";
import type { SheetRows } from "../../domain/sheets/sheetRows";
import {
  CLIENTS,
  countedText,
  ITEMS,
  ITEMS_AFTER,
  ROWS,
  type CountedNoun,
} from "../../domain/countedNoun";
import { cutToCodePoints } from "../../domain/text";
import { formatNumber } from "../format/format";
import type { RefusedRow } from "./importMove";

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
  // The first value only: a file of many thousand rows is not walked for each column.
  let sample = "";
  for (let index = headerIndex + 1; index < rows.length && !sample; index++) {
    sample = (rows[index][column] ?? "").trim();
  }
  return sample ? `${name} — ${cutToCodePoints(sample, 24)}` : name;
}

/**
 * What is ready to go ("جاهز للنقل: 4 أصناف"), per reason how many rows are left out, and in how
 * many rows a text is cut to its limit.
 */
export function readyLine(kind: ImportKind, candidates: CandidateRows<object>): string {
  let line = `جاهز للنقل: ${countedText(candidates.items.length, importNoun(kind))}`;
  if (candidates.skipped.length > 0) {
    const counts = new Map<string, number>();
    for (const { reason } of candidates.skipped) counts.set(reason, (counts.get(reason) ?? 0) + 1);
    const parts = [...counts].map(([reason, count]) => `${formatNumber(count)} ${reason}`);
    line += ` · يُترك ${parts.join("، ")}`;
  }
  const cutRows = new Set(candidates.cut.map(({ row }) => row)).size;
  if (cutRows > 0) line += ` · يُقصّ ما زاد على حده في ${countedText(cutRows, ROWS)}`;
  return line;
}

/** Rows named one by one in the preview and the result; the rest are counted. */
export const NAMED_ROWS = 5;

const rowWhere = (
  kind: ImportKind,
  row: number,
  field: ImportField | undefined,
  restaurant: boolean,
) =>
  field
    ? `السطر ${formatNumber(row)}، ${fieldLabel(kind, field, restaurant).replace(" *", "")}`
    : `السطر ${formatNumber(row)}`;

/** One row left out in the page, with its column and why: "السطر 12، سعر البيع: «abc» ليس رقمًا". */
export function leftOutText(kind: ImportKind, skip: SkippedRow, restaurant: boolean): string {
  const where = rowWhere(kind, skip.row, skip.field, restaurant);
  switch (skip.reason) {
    case "رقم غير مقروء":
      return `${where}: «${cutToCodePoints(skip.text ?? "", 24)}» ليس رقمًا`;
    case "رمز مكرر في الملف":
      return `${where}: مكرر، سبق في السطر ${formatNumber(skip.firstRow ?? 0)}`;
    case "بلا اسم":
      return `${where}: فارغ`;
    default:
      return `${where}: ${skip.reason}`;
  }
}

// In the genitive, after "من".
const LETTERS: CountedNoun = {
  none: "لا أحرف",
  single: "حرف واحد",
  dual: "حرفين",
  plural: "أحرف",
  tamyiz: "حرفًا",
  singular: "حرف",
};

/** A text kept shorter: "السطر 51، اسم الصنف: قُصّ من 259 حرفًا إلى 120". */
export const cutText = (kind: ImportKind, cut: CutCell, restaurant: boolean): string =>
  `${rowWhere(kind, cut.row, cut.field, restaurant)}: قُصّ من ${countedText(cut.length, LETTERS)} إلى ${formatNumber(cut.limit)}`;

export interface RowNotes {
  skipped: readonly SkippedRow[];
  /** Items the backend refused, by their rows. */
  refused?: readonly RefusedRow[];
  cut: readonly CutCell[];
}

/**
 * The first rows left out and cut, by row and column, and how many more: "السطر 12، سعر البيع:
 * «abc» ليس رقمًا · … · و40 غيرها". Empty when every row goes as written.
 */
export function rowNotesLine(kind: ImportKind, notes: RowNotes, restaurant: boolean): string {
  const all = [
    ...notes.skipped.map((skip) => ({ row: skip.row, text: leftOutText(kind, skip, restaurant) })),
    ...(notes.refused ?? []).map(({ row, reason }) => ({
      row,
      text: `السطر ${formatNumber(row)}: ${reason}`,
    })),
    ...notes.cut.map((cut) => ({ row: cut.row, text: cutText(kind, cut, restaurant) })),
  ].sort((a, b) => a.row - b.row);
  if (all.length === 0) return "";
  const shown = all.slice(0, NAMED_ROWS).map(({ text }) => text);
  const more = all.length - shown.length;
  return shown.join(" · ") + (more > 0 ? ` · و${formatNumber(more)} غيرها` : "");
}

const importNoun = (kind: ImportKind) => (kind === "products" ? ITEMS : CLIENTS);

/** The send button: "انقل 4 أصناف", or "انقل" while nothing is ready. */
export const moveLabel = (kind: ImportKind, count: number) =>
  count > 0 ? `انقل ${countedText(count, importNoun(kind))}` : "انقل";

export function productResultLine(
  answer: Omit<ProductImportAnswer, "invalid"> & { invalid: readonly unknown[] },
): string {
  let line = answer.added > 0 ? `أُضيف ${countedText(answer.added, ITEMS)}` : "لم يُضف أي صنف";
  if (answer.updated > 0) line += `، وحُدّثت أسعار ${countedText(answer.updated, ITEMS_AFTER)}`;
  if (answer.skipped > 0)
    line += `، وتُرك ${countedText(answer.skipped, ITEMS)} مما كان موجودًا من قبل`;
  if (answer.invalid.length > 0)
    line += `، ورُفض من الملف ${countedText(answer.invalid.length, ROWS)}`;
  return `${line}.`;
}

export function clientResultLine(
  answer: Omit<ClientImportAnswer, "invalid"> & { opening: number },
): string {
  let line = answer.added > 0 ? `أُضيف ${countedText(answer.added, CLIENTS)}` : "لم يُضف أي زبون";
  const opening = Math.round(answer.opening);
  if (opening !== 0) line += `، ومجموع أرصدتهم ${formatNumber(opening)} ل.س`;
  if (answer.skipped > 0)
    line += `، وتُرك ${countedText(answer.skipped, CLIENTS)} مما كان موجودًا من قبل (وأرصدتهم كما هي)`;
  return `${line}.`;
}

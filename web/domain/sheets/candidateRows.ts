import { cutToCodePoints } from "../text";
import { normalizeArabic } from "./arabicText";
import type { ColumnMap } from "./headerRow";
import type { ImportField } from "./headerSynonyms";
import { parseImportNumber } from "./importNumber";
import type { SheetRows } from "./sheetRows";

export interface ProductCandidate {
  name: string;
  code: string;
  sell: number | null;
  buy: number | null;
  qty: number | null;
  unit: string;
  category: string;
}

export interface ClientCandidate {
  name: string;
  phone: string;
  balance: number;
}

export type SkipReason = "سطر مجموع" | "بلا اسم" | "سعر سالب";
export interface SkippedRow {
  /** 1-based position in the file's rows. */
  row: number;
  reason: SkipReason;
}

export interface CandidateRows<T> {
  items: T[];
  skipped: SkippedRow[];
}

const TOTALS_ROW = /^(?:المجموع|مجموع|الاجمالي|اجمالي|total|grand total)(?:\s|$)/;
const KILO_UNITS = new Set(["كغ", "كغم", "كيلو", "كيلوغرام", "كيلوجرام", "كلغ", "kg"]);
const LITRE_UNITS = new Set(["لتر", "ليتر", "l", "lt"]);

/** The stored unit: the ways of writing kilo and litre become one word each. */
export function importUnit(unit: string): string {
  const word = normalizeArabic(unit);
  if (KILO_UNITS.has(word)) return "كيلو";
  if (LITRE_UNITS.has(word)) return "لتر";
  return cutToCodePoints(unit.trim(), 20);
}

type RowVerdict = "blank" | SkipReason | null;

function walkRows<T extends object>(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
  read: (value: (field: ImportField) => string) => T | SkipReason,
): CandidateRows<T> {
  const items: T[] = [];
  const skipped: SkippedRow[] = [];
  for (let index = headerIndex + 1; index < rows.length; index++) {
    const row = rows[index] ?? [];
    const value = (field: ImportField) => {
      const column = columns[field];
      return column === undefined ? "" : String(row[column] ?? "").trim();
    };
    let verdict: RowVerdict = null;
    if (!row.some((cell) => String(cell ?? "").trim() !== "")) verdict = "blank";
    else if (row.some((cell) => TOTALS_ROW.test(normalizeArabic(String(cell ?? ""))))) {
      verdict = "سطر مجموع";
    } else if (!value("name")) verdict = "بلا اسم";
    if (verdict === "blank") continue;
    const result = verdict ?? read(value);
    if (typeof result === "string") skipped.push({ row: index + 1, reason: result as SkipReason });
    else items.push(result);
  }
  return { items, skipped };
}

export function readProductRows(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
): CandidateRows<ProductCandidate> {
  return walkRows(rows, headerIndex, columns, (value) => {
    const sell = parseImportNumber(value("sell"));
    const buy = parseImportNumber(value("buy"));
    if ((sell !== null && sell < 0) || (buy !== null && buy < 0)) return "سعر سالب";
    return {
      name: cutToCodePoints(value("name"), 120),
      code: cutToCodePoints(value("code"), 60),
      sell,
      buy,
      qty: parseImportNumber(value("qty")),
      unit: importUnit(value("unit")),
      category: cutToCodePoints(value("category"), 60),
    };
  });
}

export function readClientRows(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
): CandidateRows<ClientCandidate> {
  return walkRows(rows, headerIndex, columns, (value) => {
    const balance =
      columns.balance !== undefined
        ? (parseImportNumber(value("balance")) ?? 0)
        : (parseImportNumber(value("debit")) ?? 0) - (parseImportNumber(value("credit")) ?? 0);
    return {
      name: cutToCodePoints(value("name"), 120),
      phone: cutToCodePoints(value("phone"), 40),
      balance,
    };
  });
}

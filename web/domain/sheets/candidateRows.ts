import { cutToCodePoints } from "../text";
import { normalizeArabic } from "./arabicText";
import type { ColumnMap } from "./headerRow";
import type { ImportField } from "./headerSynonyms";
import { parseImportNumber } from "./importNumber";
import { runPaced, runSteps, type Pace } from "./pace";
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

export type SkipReason =
  | "سطر مجموع"
  | "بلا اسم"
  | "سعر سالب"
  | "رقم غير مقروء"
  | "رمز مكرر في الملف";

export interface SkippedRow {
  /** 1-based position in the file's rows. */
  row: number;
  reason: SkipReason;
  /** The column that refused the row, when one did. */
  field?: ImportField;
  /** The cell as written, for a number that cannot be read. */
  text?: string;
  /** The earlier row holding the same code. */
  firstRow?: number;
}

/** A text taken shorter than the file wrote it. */
export interface CutCell {
  row: number;
  field: ImportField;
  /** Characters the file wrote; the candidate keeps the field's limit. */
  length: number;
  limit: number;
}

export interface CandidateRows<T> {
  items: T[];
  /** The file row of each item, in the same order. */
  itemRows: number[];
  skipped: SkippedRow[];
  cut: CutCell[];
}

const TOTALS_ROW = /^(?:المجموع|مجموع|الاجمالي|اجمالي|total|grand total)(?:\s|$)/;
const KILO_UNITS = new Set(["كغ", "كغم", "كيلو", "كيلوغرام", "كيلوجرام", "كلغ", "kg"]);
const LITRE_UNITS = new Set(["لتر", "ليتر", "l", "lt"]);
// Rows read between two chances to rest.
const ROWS_PER_STEP = 256;

/** The stored unit: the ways of writing kilo and litre become one word each. */
export function importUnit(unit: string): string {
  const word = normalizeArabic(unit);
  if (KILO_UNITS.has(word)) return "كيلو";
  if (LITRE_UNITS.has(word)) return "لتر";
  return cutToCodePoints(unit.trim(), 20);
}

type Refusal = Omit<SkippedRow, "row">;

/** What a row reader answers for a row it leaves out. */
class LeftOut {
  constructor(readonly refusal: Refusal) {}
}

/** One row's cells by field, and what reading it found wrong or cut. */
class RowReader {
  refusal: Refusal | null = null;
  readonly cut: Omit<CutCell, "row">[] = [];

  constructor(
    private readonly row: readonly string[],
    private readonly columns: ColumnMap,
  ) {}

  value(field: ImportField): string {
    const column = this.columns[field];
    return column === undefined ? "" : String(this.row[column] ?? "").trim();
  }

  /** The field cut to its limit, noting a cut. */
  text(field: ImportField, limit: number): string {
    const whole = this.value(field);
    const kept = cutToCodePoints(whole, limit);
    if (kept !== whole) this.cut.push({ field, length: [...whole].length, limit });
    return kept;
  }

  /**
   * The field as a number; empty is null. A cell that holds something but no number refuses
   * the row, so it never arrives as an empty price or quantity.
   */
  number(field: ImportField): number | null {
    const text = this.value(field);
    const value = parseImportNumber(text);
    if (value === null && !standsForNothing(text) && !this.refusal) {
      this.refusal = { reason: "رقم غير مقروء", field, text };
    }
    return value;
  }
}

/** An empty cell, or the lone dash that accounting layouts print for nothing (a zero). */
function standsForNothing(text: string): boolean {
  return /^\s*-?\s*$/.test(text);
}

function* walkRows<T extends object>(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
  read: (cells: RowReader, row: number) => T | LeftOut,
): Generator<number, CandidateRows<T>> {
  const found: CandidateRows<T> = { items: [], itemRows: [], skipped: [], cut: [] };
  for (let index = headerIndex + 1; index < rows.length; index++) {
    if ((index - headerIndex) % ROWS_PER_STEP === 0) yield index;
    const row = rows[index] ?? [];
    if (!row.some((cell) => String(cell ?? "").trim() !== "")) continue;
    const number = index + 1;
    const cells = new RowReader(row, columns);
    let result: T | LeftOut;
    if (row.some((cell) => TOTALS_ROW.test(normalizeArabic(String(cell ?? ""))))) {
      result = new LeftOut({ reason: "سطر مجموع" });
    } else if (!cells.value("name")) result = new LeftOut({ reason: "بلا اسم", field: "name" });
    else result = read(cells, number);
    if (result instanceof LeftOut) {
      found.skipped.push({ row: number, ...result.refusal });
      continue;
    }
    found.items.push(result);
    found.itemRows.push(number);
    for (const cut of cells.cut) found.cut.push({ row: number, ...cut });
  }
  return found;
}

function* productSteps(rows: SheetRows, headerIndex: number, columns: ColumnMap) {
  // The first row of each code: a later row with the same code would only meet the first again.
  const codes = new Map<string, number>();
  return yield* walkRows<ProductCandidate>(rows, headerIndex, columns, (cells, row) => {
    const sell = cells.number("sell");
    const buy = cells.number("buy");
    const qty = cells.number("qty");
    if (cells.refusal) return new LeftOut(cells.refusal);
    if ((sell !== null && sell < 0) || (buy !== null && buy < 0)) {
      return new LeftOut({ reason: "سعر سالب", field: sell !== null && sell < 0 ? "sell" : "buy" });
    }
    const code = cells.text("code", 60);
    const firstRow = code ? codes.get(code) : undefined;
    if (firstRow !== undefined) {
      return new LeftOut({ reason: "رمز مكرر في الملف", field: "code", firstRow });
    }
    if (code) codes.set(code, row);
    return {
      name: cells.text("name", 120),
      code,
      sell,
      buy,
      qty,
      unit: importUnit(cells.value("unit")),
      category: cutToCodePoints(cells.value("category"), 60),
    };
  });
}

function* clientSteps(rows: SheetRows, headerIndex: number, columns: ColumnMap) {
  return yield* walkRows<ClientCandidate>(rows, headerIndex, columns, (cells) => {
    const balance =
      columns.balance !== undefined
        ? (cells.number("balance") ?? 0)
        : (cells.number("debit") ?? 0) - (cells.number("credit") ?? 0);
    if (cells.refusal) return new LeftOut(cells.refusal);
    return { name: cells.text("name", 120), phone: cells.text("phone", 40), balance };
  });
}

export function readProductRows(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
): CandidateRows<ProductCandidate> {
  return runSteps(productSteps(rows, headerIndex, columns));
}

export function readClientRows(
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
): CandidateRows<ClientCandidate> {
  return runSteps(clientSteps(rows, headerIndex, columns));
}

/** The same readings, resting whenever the pace is due, for files of many thousand rows. */
export const readProductRowsPaced = (
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
  pace: Pace | null,
) => runPaced(productSteps(rows, headerIndex, columns), pace);

export const readClientRowsPaced = (
  rows: SheetRows,
  headerIndex: number,
  columns: ColumnMap,
  pace: Pace | null,
) => runPaced(clientSteps(rows, headerIndex, columns), pace);

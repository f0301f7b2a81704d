import { normalizeArabic } from "./arabicText";
import { FIELDS_OF, SYNONYMS, type ImportField, type ImportKind } from "./headerSynonyms";
import type { SheetRows } from "./sheetRows";

export type ColumnMap = Partial<Record<ImportField, number>>;

const HEADER_SEARCH_ROWS = 30;

const codePoints = (text: string): number => Array.from(text).length;

// Each list's words in compared form with their lengths, made once: a header search scores every
// cell of 30 rows against every list.
const comparedLists = new WeakMap<readonly string[], Array<{ word: string; length: number }>>();

function compared(synonyms: readonly string[]) {
  let list = comparedLists.get(synonyms);
  if (!list) {
    list = synonyms.map((synonym) => {
      const word = normalizeArabic(synonym);
      return { word, length: codePoints(word) };
    });
    comparedLists.set(synonyms, list);
  }
  return list;
}

/** How well a header cell names a field: an equal word beats any word it merely contains. */
export function headerScore(cell: string, synonyms: readonly string[]): number {
  const text = normalizeArabic(cell);
  if (!text) return 0;
  let best = 0;
  for (const { word, length } of compared(synonyms)) {
    let score = 0;
    if (text === word) score = 100 + length;
    else if (
      length >= 3 &&
      (text.startsWith(word + " ") || text.endsWith(" " + word) || text.includes(` ${word} `))
    ) {
      score = length;
    }
    best = Math.max(best, score);
  }
  return best;
}

/** The columns of a header row, best-scoring pairs first, each field and column used once. */
export function guessColumns(row: readonly string[], kind: ImportKind): ColumnMap {
  const pairs: Array<{ field: ImportField; column: number; score: number }> = [];
  row.forEach((cell, column) => {
    for (const field of FIELDS_OF[kind]) {
      const score = headerScore(cell ?? "", SYNONYMS[kind][field] ?? []);
      if (score > 0) pairs.push({ field, column, score });
    }
  });
  pairs.sort((a, b) => b.score - a.score);
  const map: ColumnMap = {};
  const taken = new Set<number>();
  for (const { field, column } of pairs) {
    if (map[field] !== undefined || taken.has(column)) continue;
    map[field] = column;
    taken.add(column);
  }
  return map;
}

/** Among the first 30 rows, the one naming a name column and the most fields; -1 when none. */
export function findHeaderRow(
  rows: SheetRows,
  kind: ImportKind,
): { index: number; columns: ColumnMap } {
  let found = { index: -1, columns: {} as ColumnMap };
  let most = 0;
  rows.slice(0, HEADER_SEARCH_ROWS).forEach((row, index) => {
    const columns = guessColumns(row, kind);
    const mapped = Object.keys(columns).length;
    if (columns.name !== undefined && mapped > most) {
      found = { index, columns };
      most = mapped;
    }
  });
  return found;
}

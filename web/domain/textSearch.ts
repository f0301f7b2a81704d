/**
 * A list's plain search: each row's text folded (`foldForSearch`) once per load, then a substring
 * test per key, so a search over tens of thousands of rows costs a few milliseconds a key.
 */
import { foldForSearch, searchNeedle } from "./searchFold";

export interface SearchTexts<T> {
  /** The rows the texts are read from, in the same order. */
  rows: readonly T[];
  /** The folded texts of the first rows, in order: read a stretch at a time, so a long list
   * opens without waiting for them all. */
  texts: readonly string[];
}

/**
 * The rows whose folded text holds the folded, trimmed query, in their order, at most `limit` of
 * them; `texts`, when read from these very rows, spares folding the text again of each row it
 * holds.
 */
export function rowsMatching<T>(
  rows: readonly T[],
  query: string,
  textOf: (row: T) => string,
  texts?: SearchTexts<T>,
  limit = Infinity,
): T[] {
  const wanted = searchNeedle(query);
  if (!wanted) return rows.slice(0, limit);
  const read = texts?.rows === rows ? texts.texts : [];
  const found: T[] = [];
  for (let index = 0; index < rows.length && found.length < limit; index++) {
    const text = index < read.length ? read[index] : foldForSearch(textOf(rows[index]));
    if (text.includes(wanted)) found.push(rows[index]);
  }
  return found;
}

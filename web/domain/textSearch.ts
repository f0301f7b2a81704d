/**
 * A list's plain search: each row's text lower-cased once per load, then a substring test per
 * key, so a search over tens of thousands of rows costs a few milliseconds a key.
 */

export interface SearchTexts<T> {
  /** The rows the texts are read from, in the same order. */
  rows: readonly T[];
  /** The lower-cased texts of the first rows, in order: read a stretch at a time, so a long list
   * opens without waiting for them all. */
  texts: readonly string[];
}

/**
 * The rows whose text holds the trimmed query, case aside, in their order; `texts`, when read
 * from these very rows, spares reading the text again of each row it holds.
 */
export function rowsMatching<T>(
  rows: readonly T[],
  query: string,
  textOf: (row: T) => string,
  texts?: SearchTexts<T>,
): T[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return [...rows];
  const read = texts?.rows === rows ? texts.texts : [];
  const found: T[] = [];
  for (let index = 0; index < rows.length; index++) {
    const text = index < read.length ? read[index] : textOf(rows[index]).toLowerCase();
    if (text.includes(wanted)) found.push(rows[index]);
  }
  return found;
}

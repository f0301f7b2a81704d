/**
 * A list's plain search: each row's text lower-cased once per load, then a substring test per
 * key, so a search over tens of thousands of rows costs a few milliseconds a key.
 */

export interface SearchTexts<T> {
  /** The rows the texts were read from, in the same order. */
  rows: readonly T[];
  texts: readonly string[];
}

export function searchTexts<T>(rows: readonly T[], textOf: (row: T) => string): SearchTexts<T> {
  return { rows, texts: rows.map((row) => textOf(row).toLowerCase()) };
}

/**
 * The rows whose text holds the trimmed query, case aside, in their order; `texts`, when read
 * from these very rows, spares reading each row's text again.
 */
export function rowsMatching<T>(
  rows: readonly T[],
  query: string,
  textOf: (row: T) => string,
  texts?: SearchTexts<T>,
): T[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return [...rows];
  if (texts?.rows !== rows) return rows.filter((row) => textOf(row).toLowerCase().includes(wanted));
  const found: T[] = [];
  for (let index = 0; index < rows.length; index++) {
    if (texts.texts[index].includes(wanted)) found.push(rows[index]);
  }
  return found;
}

/**
 * A list's plain search: each row's text lower-cased once per load, then a substring test per
 * key, so a search over tens of thousands of rows costs a few milliseconds a key.
 */

export type SearchTexts<T> = ReadonlyMap<T, string>;

export function searchTexts<T>(rows: readonly T[], textOf: (row: T) => string): SearchTexts<T> {
  return new Map(rows.map((row) => [row, textOf(row).toLowerCase()]));
}

/** The rows whose text holds the trimmed query, case aside, in their order. */
export function rowsMatching<T>(
  rows: readonly T[],
  query: string,
  textOf: (row: T) => string,
  texts?: SearchTexts<T>,
): T[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return [...rows];
  return rows.filter((row) => (texts?.get(row) ?? textOf(row).toLowerCase()).includes(wanted));
}

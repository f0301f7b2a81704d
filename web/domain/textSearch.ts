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
  /** The last search of these rows: a longer text holding it looks only through its matches. */
  last?: { needle: string; places: readonly number[] };
}

/**
 * The rows whose folded text holds the folded, trimmed query, in their order, at most `limit` of
 * them; `texts`, when read from these very rows, spares folding the text again of each row it
 * holds, and keeps the places found for the next key.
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
  const kept = texts?.rows === rows ? texts : undefined;
  const read = kept?.texts ?? [];
  // Typing on narrows the last matches; anything else looks through every row again.
  const from = kept?.last && wanted.includes(kept.last.needle) ? kept.last.places : null;
  const places: number[] = [];
  const holds = (place: number) =>
    (place < read.length ? read[place] : foldForSearch(textOf(rows[place]))).includes(wanted);
  if (from) {
    for (let at = 0; at < from.length && places.length < limit; at++) {
      if (holds(from[at])) places.push(from[at]);
    }
  } else {
    for (let place = 0; place < rows.length && places.length < limit; place++) {
      if (holds(place)) places.push(place);
    }
  }
  // Every row matched: the next key looks through them all anyway.
  if (places.length === rows.length) {
    if (kept) kept.last = undefined;
    return rows.slice();
  }
  if (kept && places.length < limit) kept.last = { needle: wanted, places };
  return places.map((place) => rows[place]);
}

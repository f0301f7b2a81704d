import { useEffect, useMemo } from "react";
import { foldForSearch } from "../../domain/searchFold";
import type { SearchTexts } from "../../domain/textSearch";
import { ITEMS_BETWEEN_CLOCK_CHECKS, runInStretches } from "./idleStretches";

/**
 * The rows' search texts, read once the list is drawn, a short stretch per task, so a long list
 * opens without waiting for them and a key typed meanwhile is not held up; the search reads the
 * text of a row not reached yet itself. `textOf` must not change from one drawing to the next.
 */
export function useSearchTexts<T>(rows: readonly T[], textOf: (row: T) => string): SearchTexts<T> {
  const read = useMemo(() => ({ rows, texts: [] as string[] }), [rows, textOf]);
  useEffect(
    () =>
      runInStretches((until) => {
        const { texts } = read;
        while (texts.length < rows.length) {
          texts.push(foldForSearch(textOf(rows[texts.length])));
          if (texts.length % ITEMS_BETWEEN_CLOCK_CHECKS === 0 && performance.now() >= until) break;
        }
        return texts.length >= rows.length;
      }),
    [read, rows, textOf],
  );
  return read;
}

import { useEffect, useMemo } from "react";
import { foldForSearch } from "../../domain/searchFold";
import type { SearchTexts } from "../../domain/textSearch";

// The longest a stretch of reading holds the page, so a key or a scroll meanwhile waits no longer.
const STRETCH_MS = 4;
// Rows read between two looks at the clock.
const ROWS_BETWEEN_CHECKS = 256;

/**
 * The rows' search texts, read once the list is drawn, a short stretch per task, so a long list
 * opens without waiting for them and a key typed meanwhile is not held up; the search reads the
 * text of a row not reached yet itself. `textOf` must not change from one drawing to the next.
 */
export function useSearchTexts<T>(rows: readonly T[], textOf: (row: T) => string): SearchTexts<T> {
  const read = useMemo(() => ({ rows, texts: [] as string[] }), [rows, textOf]);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const readStretch = () => {
      const until = performance.now() + STRETCH_MS;
      const { texts } = read;
      while (texts.length < rows.length) {
        texts.push(foldForSearch(textOf(rows[texts.length])));
        if (texts.length % ROWS_BETWEEN_CHECKS === 0 && performance.now() >= until) break;
      }
      if (texts.length < rows.length) timer = setTimeout(readStretch, 0);
    };
    // From the task after the list's first frame: the opening's drawing comes first.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(readStretch, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [read, rows, textOf]);
  return read;
}

import { useEffect, useState } from "react";
import { searchTexts, type SearchTexts } from "../../domain/textSearch";

/**
 * The rows' search texts, read once the list is drawn (in the task after its frame), so a long
 * list opens without waiting for them; until then, and for other rows, undefined: the search
 * then reads each row's text itself. `textOf` must not change from one drawing to the next.
 */
export function useSearchTexts<T>(
  rows: readonly T[],
  textOf: (row: T) => string,
): SearchTexts<T> | undefined {
  const [texts, setTexts] = useState<SearchTexts<T>>();
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setTexts(searchTexts(rows, textOf)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [rows, textOf]);
  return texts?.rows === rows ? texts : undefined;
}

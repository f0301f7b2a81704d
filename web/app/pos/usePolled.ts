import { useCallback, useEffect, useRef, useState } from "react";

/** Answers that read alike leave the value as it was, so the screen is not drawn again for them. */
const sameAnswer = (before: unknown, next: unknown) =>
  JSON.stringify(before) === JSON.stringify(next);

/**
 * A value loaded when the screen opens and again every `everyMs`; a failed load keeps the
 * previous value. `reload` loads at once, or, while a load is out, once more after it: a burst
 * of reloads costs two loads, and the last one starts after the last ask.
 */
export function usePolled<T>(
  load: (() => Promise<T>) | null,
  everyMs: number,
  initial: T,
): [T, () => void] {
  const [value, setValue] = useState<T>(initial);
  const shown = useRef(value);
  shown.current = value;
  const loader = useRef(load);
  useEffect(() => {
    loader.current = load;
  });
  const live = useRef(true);
  const loading = useRef(false);
  const askedAgain = useRef(false);

  const reload = useCallback(() => {
    if (loading.current) {
      askedAgain.current = true;
      return;
    }
    const next = () => {
      const current = loader.current;
      if (!current || !live.current) return;
      loading.current = true;
      askedAgain.current = false;
      current()
        .then(
          (answer) => {
            if (live.current && !sameAnswer(shown.current, answer)) setValue(answer);
          },
          () => undefined,
        )
        .finally(() => {
          loading.current = false;
          if (askedAgain.current) next();
        });
    };
    next();
  }, []);

  const enabled = load !== null;
  useEffect(() => {
    live.current = true;
    if (!enabled) return;
    reload();
    const timer = setInterval(reload, everyMs);
    return () => {
      live.current = false;
      clearInterval(timer);
    };
  }, [enabled, everyMs, reload]);

  return [value, reload];
}

/** A number that changes every `everyMs`, so time-bound figures are worked out again. */
export function useTick(everyMs: number): number {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((n) => n + 1), everyMs);
    return () => clearInterval(timer);
  }, [everyMs]);
  return tick;
}

import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A value loaded when the screen opens and again every `everyMs`; a failed load keeps the
 * previous value. `reload` loads at once.
 */
export function usePolled<T>(
  load: (() => Promise<T>) | null,
  everyMs: number,
  initial: T,
): [T, () => void] {
  const [value, setValue] = useState<T>(initial);
  const loader = useRef(load);
  useEffect(() => {
    loader.current = load;
  });
  const live = useRef(true);

  const reload = useCallback(() => {
    const current = loader.current;
    if (!current) return;
    current().then(
      (next) => {
        if (live.current) setValue(next);
      },
      () => undefined,
    );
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

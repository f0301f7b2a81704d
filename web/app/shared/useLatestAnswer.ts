import { type DependencyList, useCallback, useEffect, useState } from "react";

export type Answer<T> =
  | { kind: "loading" }
  | { kind: "ready"; value: T }
  | { kind: "failed"; error: unknown };

/**
 * Runs the request whenever the dependencies change, or `retry` asks again, and keeps only the
 * answer of the latest one: an earlier request that answers late is dropped, so it never shows
 * under newer choices.
 */
export function useLatestAnswer<T>(
  request: () => Promise<T>,
  deps: DependencyList,
): Answer<T> & { retry: () => void } {
  const [answer, setAnswer] = useState<Answer<T>>({ kind: "loading" });
  const [tries, setTries] = useState(0);
  const retry = useCallback(() => setTries((n) => n + 1), []);
  useEffect(() => {
    let latest = true;
    setAnswer({ kind: "loading" });
    request().then(
      (value) => {
        if (latest) setAnswer({ kind: "ready", value });
      },
      (error: unknown) => {
        if (latest) setAnswer({ kind: "failed", error });
      },
    );
    return () => {
      latest = false;
    };
    // The caller names what the request depends on.
  }, [...deps, tries]);
  return { ...answer, retry };
}

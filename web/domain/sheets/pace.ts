/**
 * Long reading in the page gives the window its turn: a reader works until the pace says its
 * slice of time is spent, then waits for `rest` (a new task, so the page can draw and answer
 * clicks) and says how far it got.
 */
export interface Pace {
  /** True once the current slice of work has run its time. */
  due(): boolean;
  /** Waits for the page's turn; `done` is how many rows are read so far. */
  rest(done: number): Promise<void>;
}

/** A pace of `sliceMs` of work between rests, reporting rows read to `progress`. */
export function timedPace(
  yieldToPage: () => Promise<void>,
  progress: (rows: number) => void = () => undefined,
  sliceMs = 12,
): Pace {
  let started = performance.now();
  return {
    due: () => performance.now() - started >= sliceMs,
    async rest(done) {
      progress(done);
      await yieldToPage();
      started = performance.now();
    },
  };
}

/**
 * Runs a stepping reader to its end: whole at once without a pace, else resting whenever the pace
 * is due. The reader yields the rows read so far at points where it may stop for a while.
 */
export function runSteps<T>(steps: Generator<number, T>): T {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}

export async function runPaced<T>(steps: Generator<number, T>, pace: Pace | null): Promise<T> {
  if (!pace) return runSteps(steps);
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
    if (pace.due()) await pace.rest(next.value);
  }
}

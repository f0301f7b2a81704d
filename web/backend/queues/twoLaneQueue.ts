import type { Runner } from "./serialQueue";

/**
 * One serial queue entered by two lanes: jobs run one at a time, each after the one before has
 * settled; a job waiting in the front lane starts before any job waiting in the back lane, and
 * each lane keeps its own order. A running job is never interrupted.
 */
export interface TwoLaneQueue {
  front: Runner;
  back: Runner;
}

export function makeTwoLaneQueue(): TwoLaneQueue {
  const front: Array<() => void> = [];
  const back: Array<() => void> = [];
  let busy = false;

  // Called as a job settles and before its caller resumes, so a caller that asks again at once
  // finds the job that waited already started.
  function startNext(): void {
    const start = front.shift() ?? back.shift();
    busy = start !== undefined;
    start?.();
  }

  const lane =
    (waiting: Array<() => void>): Runner =>
    <T>(job: () => Promise<T>) =>
      new Promise<T>((resolve, reject) => {
        waiting.push(async () => {
          try {
            resolve(await job());
          } catch (error) {
            reject(error);
          } finally {
            startNext();
          }
        });
        if (busy) return;
        busy = true;
        // Started a turn later, as a chain would: jobs asked for in the same turn are all seen.
        void Promise.resolve().then(startNext);
      });

  return { front: lane(front), back: lane(back) };
}

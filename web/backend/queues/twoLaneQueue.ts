import type { Runner } from "./serialQueue";

/**
 * One serial queue entered by two lanes: jobs run one at a time, each after the one before has
 * settled; a job waiting in the front lane starts before any job waiting in the back lane, but
 * no more than `frontInARow` of them start in a row while a back job waits. Each lane keeps its
 * own order. A running job is never interrupted.
 */
export interface TwoLaneQueue {
  front: Runner;
  back: Runner;
}

export function makeTwoLaneQueue(frontInARow: number): TwoLaneQueue {
  const front: Array<() => void> = [];
  const back: Array<() => void> = [];
  let busy = false;
  // Front jobs started since a back job last started, while one was waiting.
  let frontRun = 0;

  function takeNext(): (() => void) | undefined {
    if (back.length > 0 && (front.length === 0 || frontRun >= frontInARow)) {
      frontRun = 0;
      return back.shift();
    }
    frontRun = back.length > 0 ? frontRun + 1 : 0;
    return front.shift();
  }

  // Called as a job settles and before its caller resumes, so a caller that asks again at once
  // finds the job that waited already started.
  function startNext(): void {
    const start = takeNext();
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

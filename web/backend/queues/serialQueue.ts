/** Runs a job and settles with the job's own result or failure. */
export type Runner = <T>(job: () => Promise<T>) => Promise<T>;

/**
 * A chain that starts each job only after the previous one has settled; a failed job does not
 * stop the chain.
 */
export function makeSerialQueue(): Runner {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(job: () => Promise<T>): Promise<T> => {
    const result = tail.then(() => job());
    tail = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  };
}

/** The runner that calls the job at once, for second phases that need no queue. */
export const runAtOnce: Runner = <T>(job: () => Promise<T>): Promise<T> => {
  try {
    return Promise.resolve(job());
  } catch (error) {
    return Promise.reject(error);
  }
};

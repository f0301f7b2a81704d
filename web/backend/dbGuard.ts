import type { DbHandle } from "../storage/dbHandle.types";

export const OUTSIDE_MAIN_QUEUE = "database used outside a main-queue job";

/**
 * Wraps the handle so that a call made while no main-queue job runs throws: a stray caller
 * would otherwise land inside another operation's transaction.
 */
export function guardDbHandle(handle: DbHandle, insideMainJob: () => boolean): DbHandle {
  const guarded = <T>(call: () => Promise<T>): Promise<T> =>
    insideMainJob() ? call() : Promise.reject(new Error(OUTSIDE_MAIN_QUEUE));
  return {
    run: (sql, params) => guarded(() => handle.run(sql, params)),
    all: (sql, params) => guarded(() => handle.all(sql, params)),
    transaction: (work) => guarded(() => handle.transaction(work)),
    close: () => guarded(() => handle.close()),
  };
}

// Whether the disk took the last write: a write it failed (a failing, read-only or full disk) is
// remembered until a later commit succeeds, so the sales screen's footer and the support report
// can say so while it lasts.
import type { DiskFailure } from "../domain/diskFailures";
import type { DbHandle } from "../storage/dbHandle.types";
import { diskFailureOfError } from "./diskFull";

export interface DiskState {
  failure: DiskFailure;
  /** When the failed write was seen, milliseconds since the epoch. */
  at: number;
}

export interface DiskHealth {
  /** The last write's failure, or null when the last write succeeded. */
  current(): DiskState | null;
  /** Notes a failure; anything that is not the disk's own is left alone. */
  saw(error: unknown): void;
  /** A write reached the disk. */
  wrote(): void;
}

export function createDiskHealth(now: () => number): DiskHealth {
  let state: DiskState | null = null;
  return {
    current: () => state,
    saw(error) {
      const failure = diskFailureOfError(error);
      if (failure) state = { failure, at: now() };
    },
    wrote() {
      state = null;
    },
  };
}

/** The handle with its calls watched: their disk failures noted, a finished transaction as a write. */
export function watchDiskWrites(db: DbHandle, health: DiskHealth): DbHandle {
  const watched = async <T>(call: Promise<T>, isWrite: boolean): Promise<T> => {
    try {
      const answer = await call;
      if (isWrite) health.wrote();
      return answer;
    } catch (error) {
      health.saw(error);
      throw error;
    }
  };
  return {
    run: (sql, params) => watched(db.run(sql, params), false),
    all: (sql, params) => watched(db.all(sql, params), false),
    transaction: (work) => watched(db.transaction(work), true),
    close: () => db.close(),
  };
}

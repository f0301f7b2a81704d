import { makeSerialQueue, type Runner } from "./serialQueue";

export interface BackendQueues {
  /** First phases of operations and every database step. */
  mainQueue: Runner;
  /** Print jobs; the shutdown waits for it to drain. */
  printerQueue: Runner;
  /** Read-change-write jobs of device-config.json. */
  configQueue: Runner;
  /** A linked till's exchanges with the main till. */
  toMainQueue: Runner;
  /** True while a main-queue job is running. */
  insideMainJob(): boolean;
  /**
   * Work for the main queue once it has stayed empty for MAIN_IDLE_MS after a job; it runs again
   * only after further jobs. Null stops it.
   */
  whenMainIdle(work: (() => Promise<void>) | null): void;
  /**
   * Runs on the main queue without counting as its activity: upkeep in many jobs that must not
   * hold back the idle work or a quiet spell.
   */
  backgroundMainJob: Runner;
  /** Resolves once no main-queue job has waited or run for MAIN_IDLE_MS, background jobs aside. */
  mainQuiet(): Promise<void>;
}

/**
 * A quiet spell of the main queue: long enough to span the gaps between the calls of one screen
 * action (a sign-in's data load), short enough that upkeep after a program start is done before
 * a cashier has typed a PIN.
 */
export const MAIN_IDLE_MS = 500;

export function createBackendQueues(): BackendQueues {
  const main = makeSerialQueue();
  let running = false;
  let waiting = 0;
  let idleWork: (() => Promise<void>) | null = null;
  let workedSinceIdle = false;
  let quiet = true;
  let quietTimer: ReturnType<typeof setTimeout> | undefined;
  const quietWaiters: Array<() => void> = [];

  const inMainJob = <T>(job: () => Promise<T>) =>
    main(async () => {
      running = true;
      try {
        return await job();
      } finally {
        running = false;
      }
    });

  function runIdleWork(): void {
    const work = idleWork;
    if (!work || !workedSinceIdle || waiting > 0) return;
    workedSinceIdle = false;
    inMainJob(work).catch((error) => console.error("[dafrel] idle upkeep failed", error));
  }

  function armQuietTimer(): void {
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      quiet = true;
      for (const wake of quietWaiters.splice(0)) wake();
      runIdleWork();
    }, MAIN_IDLE_MS);
    // A timer of upkeep never keeps a process alive on its own.
    (quietTimer as { unref?: () => void }).unref?.();
  }

  const mainQueue: Runner = (job) => {
    waiting += 1;
    quiet = false;
    clearTimeout(quietTimer);
    return inMainJob(job).finally(() => {
      waiting -= 1;
      workedSinceIdle = true;
      if (waiting === 0) armQuietTimer();
    });
  };
  return {
    mainQueue,
    printerQueue: makeSerialQueue(),
    configQueue: makeSerialQueue(),
    toMainQueue: makeSerialQueue(),
    insideMainJob: () => running,
    whenMainIdle(work) {
      idleWork = work;
      if (quiet) runIdleWork();
    },
    backgroundMainJob: inMainJob,
    mainQuiet: () =>
      quiet ? Promise.resolve() : new Promise<void>((wake) => quietWaiters.push(wake)),
  };
}

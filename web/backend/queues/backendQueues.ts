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
  /** Resolves once no main-queue job has waited or run for MAIN_QUIET_MS, background jobs aside. */
  mainQuiet(): Promise<void>;
}

export const MAIN_IDLE_MS = 1_500;
/** Long enough to span the gaps between the calls of one screen action (a sign-in's data load). */
export const MAIN_QUIET_MS = 500;

export function createBackendQueues(): BackendQueues {
  const main = makeSerialQueue();
  let running = false;
  let waiting = 0;
  let idleWork: (() => Promise<void>) | null = null;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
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
    idleTimer = undefined;
    const work = idleWork;
    if (!work || waiting > 0) return;
    workedSinceIdle = false;
    inMainJob(work).catch((error) => console.error("[dafrel] idle upkeep failed", error));
  }

  function armIdleTimer(): void {
    if (!idleWork || !workedSinceIdle || waiting > 0) return;
    clearTimeout(idleTimer);
    idleTimer = setTimeout(runIdleWork, MAIN_IDLE_MS);
    // A timer of upkeep never keeps a process alive on its own.
    (idleTimer as { unref?: () => void }).unref?.();
  }

  function armQuietTimer(): void {
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      quiet = true;
      for (const wake of quietWaiters.splice(0)) wake();
    }, MAIN_QUIET_MS);
    (quietTimer as { unref?: () => void }).unref?.();
  }

  const mainQueue: Runner = (job) => {
    waiting += 1;
    quiet = false;
    clearTimeout(idleTimer);
    clearTimeout(quietTimer);
    return inMainJob(job).finally(() => {
      waiting -= 1;
      workedSinceIdle = true;
      armIdleTimer();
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
      clearTimeout(idleTimer);
      armIdleTimer();
    },
    backgroundMainJob: inMainJob,
    mainQuiet: () =>
      quiet ? Promise.resolve() : new Promise<void>((wake) => quietWaiters.push(wake)),
  };
}

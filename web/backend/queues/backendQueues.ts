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
}

export const MAIN_IDLE_MS = 1_500;

export function createBackendQueues(): BackendQueues {
  const main = makeSerialQueue();
  let running = false;
  let waiting = 0;
  let idleWork: (() => Promise<void>) | null = null;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let workedSinceIdle = false;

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

  const mainQueue: Runner = (job) => {
    waiting += 1;
    clearTimeout(idleTimer);
    return inMainJob(job).finally(() => {
      waiting -= 1;
      workedSinceIdle = true;
      armIdleTimer();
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
  };
}

import { makeSerialQueue, type Runner } from "./serialQueue";
import { makeTwoLaneQueue } from "./twoLaneQueue";

/**
 * The main queue runs first phases of operations and every database step, one job at a time. It
 * has two lanes: the screen's, and behind it the back lane, whose jobs wait while the screen's
 * do, up to SCREEN_JOBS_IN_A_ROW of them. So a cashier's press waits for the job running and the
 * screen's own jobs asked before it, never for all the devices' requests queued before it.
 */
export interface BackendQueues {
  /** The main queue's lane for what the main window's screens ask for. */
  mainQueue: Runner;
  /** The main queue's back lane: the shop's devices, the kitchen window and upkeep. */
  mainBackLane: Runner;
  /** Print jobs; the shutdown waits for it to drain. */
  printerQueue: Runner;
  /** Read-change-write jobs of device-config.json. */
  configQueue: Runner;
  /** A linked till's exchanges with the main till. */
  toMainQueue: Runner;
  /** True while a main-queue job is running. */
  insideMainJob(): boolean;
  /**
   * Work for the main queue's back lane once both lanes have stayed empty for MAIN_IDLE_MS after
   * a job; it runs again only after further jobs. Null stops it.
   */
  whenMainIdle(work: (() => Promise<void>) | null): void;
  /**
   * Runs in the main queue's back lane without counting as its activity: upkeep in many jobs
   * that must not hold back the idle work or a quiet spell.
   */
  backgroundMainJob: Runner;
  /**
   * Resolves once no main-queue job has waited or run, and the cashier has pressed no key and
   * tapped nothing, for MAIN_IDLE_MS; background jobs aside.
   */
  mainQuiet(): Promise<void>;
  /**
   * The cashier pressed a key or tapped: the screen is drawing for it, so a quiet spell starts
   * again. Starts no idle work of its own.
   */
  noteInput(): void;
}

/**
 * A quiet spell of the main queue: long enough to span the gaps between the calls of one screen
 * action (a sign-in's data load), short enough that upkeep after a program start is done before
 * a cashier has typed a PIN.
 */
export const MAIN_IDLE_MS = 500;

/**
 * How many of the screen's jobs start in a row while a device's request waits. A press is one
 * job, but the reloads after a sale are several at once; a cashier who presses without pause
 * would otherwise hold the phones back for as long as the presses go on.
 */
export const SCREEN_JOBS_IN_A_ROW = 2;

export function createBackendQueues(): BackendQueues {
  const main = makeTwoLaneQueue(SCREEN_JOBS_IN_A_ROW);
  let running = false;
  let waiting = 0;
  let idleWork: (() => Promise<void>) | null = null;
  let workedSinceIdle = false;
  let quiet = true;
  let quietTimer: ReturnType<typeof setTimeout> | undefined;
  const quietWaiters: Array<() => void> = [];

  const inMainJob = <T>(lane: Runner, job: () => Promise<T>) =>
    lane(async () => {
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
    inMainJob(main.back, work).catch((error) =>
      console.error("[dafrel] idle upkeep failed", error),
    );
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

  // A job of either lane counts as activity: idle work waits for both to be empty.
  const counted =
    (lane: Runner): Runner =>
    (job) => {
      waiting += 1;
      quiet = false;
      clearTimeout(quietTimer);
      return inMainJob(lane, job).finally(() => {
        waiting -= 1;
        workedSinceIdle = true;
        if (waiting === 0) armQuietTimer();
      });
    };
  return {
    mainQueue: counted(main.front),
    mainBackLane: counted(main.back),
    printerQueue: makeSerialQueue(),
    configQueue: makeSerialQueue(),
    toMainQueue: makeSerialQueue(),
    insideMainJob: () => running,
    whenMainIdle(work) {
      idleWork = work;
      if (quiet) runIdleWork();
    },
    backgroundMainJob: (job) => inMainJob(main.back, job),
    mainQuiet: () =>
      quiet ? Promise.resolve() : new Promise<void>((wake) => quietWaiters.push(wake)),
    noteInput() {
      quiet = false;
      // A job under way or waiting starts the spell when the last one ends.
      if (waiting === 0) armQuietTimer();
    },
  };
}

import type { DeviceConfigStore } from "../deviceConfig";
import { backupFailureText, SNAPSHOT_FAILED } from "../../domain/backups/backupWords";
import { DomainError } from "../../domain/errors";
import { isDamagedFile } from "../damagedFile";
import { isDiskFull } from "../diskFull";
import { makeSerialQueue, runAtOnce, type Runner } from "../queues/serialQueue";
import type { BackupManager } from "./backupManager";
import { BACKUP_INTERVAL_MS, type BackupRun } from "./backupTypes";

/** Calls `tick` every `ms` milliseconds; setInterval in the page. */
export type IntervalFunction = (tick: () => void, ms: number) => unknown;

export interface BackupServiceParts {
  manager: BackupManager;
  deviceConfig: DeviceConfigStore;
  dbPath: string;
  internalDir: string;
  mainQueue: Runner;
  /** Folds the write-ahead log into the database; runs inside a main-queue job of a backup. */
  checkpoint: () => Promise<void>;
  now(): number;
}

export interface BackupService {
  readonly manager: BackupManager;
  /** The result of the last run in this session of the program, or null. */
  readonly lastRun: BackupRun | null;
  /** Why the last run took no snapshot, or null when it took one (or none ran yet). */
  readonly lastError: string | null;
  /**
   * One run from outside the main queue: its snapshots and renames in main-queue jobs, their
   * checks between them, so sales go on while a copy is checked. Called before a run's first
   * step has begun, it answers that run; otherwise a new one, after the run under way.
   */
  request(): Promise<BackupRun>;
  /**
   * Runs `job` with no backup run alongside: it waits for a run under way, and no run starts
   * until it ends. A job that calls `run` takes the main queue inside it (a restore).
   */
  exclusive: Runner;
  /** One run, checks included, inside the caller's main-queue job, within `exclusive`. */
  run(options?: { spare?: string }): Promise<BackupRun>;
  /** One run when the newest snapshot is missing or older than the interval. */
  backupIfDue(): Promise<void>;
  /** The same test and run at once, then a run every interval, counted from when this finishes. */
  startBackupSchedule(every?: IntervalFunction): Promise<void>;
  /** The backup taken when the program closes; later scheduled runs do nothing. */
  exitBackup(): Promise<void>;
}

const defaultInterval: IntervalFunction = (tick, ms) => setInterval(tick, ms);

export const DAMAGED_BACKUP_MESSAGE =
  "ملف بيانات المحل تالف، فلم تُؤخذ النسخة الاحتياطية. استعد آخر نسخة سليمة من «استعادة نسخة».";

const RUN_OUTSIDE_EXCLUSIVE = "a backup run inside a main-queue job must hold the backup lock";

export function createBackupService(parts: BackupServiceParts): BackupService {
  const { manager, mainQueue } = parts;
  let lastRun: BackupRun | null = null;
  let lastError: string | null = null;
  let stopped = false;
  // Backup runs and restores, one at a time; a run's steps take the main queue inside it.
  const runs = makeSerialQueue();
  let holdingExclusive = false;
  // A run asked for whose first step has not begun: later requests are answered by it.
  let asked: Promise<BackupRun> | null = null;

  async function runWith(locked: Runner, options: { spare?: string } = {}): Promise<BackupRun> {
    // The external folder is the one of the moment the run's first step begins; the snapshot is
    // named by the moment it is taken.
    const externalDir = await locked(() => parts.deviceConfig.externalBackupDir());
    let result: BackupRun;
    try {
      result = await manager.runBackups({
        dbPath: parts.dbPath,
        internalDir: parts.internalDir,
        externalDir,
        now: parts.now,
        spare: options.spare,
        locked,
      });
    } catch (error) {
      // A damaged file and a full disk are worded where every answer is; a refusal of ours already speaks.
      if (isDamagedFile(error)) {
        lastError = DAMAGED_BACKUP_MESSAGE;
        throw error;
      }
      lastError = backupFailureText(SNAPSHOT_FAILED, error);
      if (error instanceof DomainError || isDiskFull(error)) throw error;
      console.error("[dafrel] backup failed:", error);
      throw new DomainError("BACKUP_FAILED", lastError);
    }
    lastRun = result;
    lastError = null;
    // Folded in here too, so the commit of the sale that waited behind the backup does not pay it.
    await locked(() => parts.checkpoint());
    if (result.external && !result.external.ok) {
      console.error("[dafrel] external backup failed:", result.external.error);
    }
    return result;
  }

  /** The steps of one run taken as main-queue jobs; `begun` is told when the first one starts. */
  function mainQueueSteps(begun: () => void = () => undefined): Runner {
    let first = true;
    return (job) =>
      mainQueue(() => {
        if (first) {
          first = false;
          begun();
        }
        return job();
      });
  }

  const queuedRun = (begun?: () => void): Promise<BackupRun> =>
    runs(() => runWith(mainQueueSteps(begun)));

  function request(): Promise<BackupRun> {
    if (asked) return asked;
    const run: Promise<BackupRun> = queuedRun(() => {
      if (asked === run) asked = null;
    });
    asked = run;
    // A run that fails before its first step takes no later request with it.
    run
      .catch(() => undefined)
      .finally(() => {
        if (asked === run) asked = null;
      });
    return run;
  }

  const isDue = async (): Promise<boolean> => {
    const age = await manager.lastBackupAge(parts.internalDir, parts.now());
    return age === null || age > BACKUP_INTERVAL_MS;
  };

  // Tested once any run asked for before has ended.
  const runIfDue = (): Promise<void> =>
    runs(async () => {
      if (await mainQueue(isDue)) await runWith(mainQueueSteps());
    });

  return {
    manager,
    get lastRun() {
      return lastRun;
    },
    get lastError() {
      return lastError;
    },
    request,
    exclusive: (job) =>
      runs(async () => {
        holdingExclusive = true;
        try {
          return await job();
        } finally {
          holdingExclusive = false;
        }
      }),
    run(options) {
      if (!holdingExclusive) return Promise.reject(new Error(RUN_OUTSIDE_EXCLUSIVE));
      return runWith(runAtOnce, options);
    },
    backupIfDue: () => runIfDue().catch((error) => console.error("[dafrel] backup failed", error)),
    async startBackupSchedule(every = defaultInterval) {
      await runIfDue().catch((error) => console.error("[dafrel] startup backup failed", error));
      every(() => {
        if (stopped) return;
        request().catch((error) => console.error("[dafrel] scheduled backup failed", error));
      }, BACKUP_INTERVAL_MS);
    },
    exitBackup() {
      stopped = true;
      // A run of its own, begun after every job queued before the close.
      return queuedRun().then(
        () => undefined,
        (error) => console.error("[dafrel] exit backup failed", error),
      );
    },
  };
}

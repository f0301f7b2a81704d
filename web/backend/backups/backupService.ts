import type { DeviceConfigStore } from "../deviceConfig";
import type { Runner } from "../queues/serialQueue";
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
  /** Folds the write-ahead log into the database; runs inside the main-queue job of a backup. */
  checkpoint: () => Promise<void>;
  now(): number;
}

export interface BackupService {
  readonly manager: BackupManager;
  /** The result of the last run in this session of the program, or null. */
  readonly lastRun: BackupRun | null;
  /** One run, internal and external; the caller is already inside a main-queue job. */
  run(options?: { spare?: string }): Promise<BackupRun>;
  /** One run on the main queue when the newest snapshot is missing or older than the interval. */
  backupIfDue(): Promise<void>;
  /** The same test and run at once, then a run every interval, counted from when this finishes. */
  startBackupSchedule(every?: IntervalFunction): Promise<void>;
  /** The backup taken when the program closes; later scheduled runs do nothing. */
  exitBackup(): Promise<void>;
}

const defaultInterval: IntervalFunction = (tick, ms) => setInterval(tick, ms);

export function createBackupService(parts: BackupServiceParts): BackupService {
  const { manager, mainQueue } = parts;
  let lastRun: BackupRun | null = null;
  let stopped = false;

  async function run(options: { spare?: string } = {}): Promise<BackupRun> {
    const result = await manager.runBackups({
      dbPath: parts.dbPath,
      internalDir: parts.internalDir,
      externalDir: await parts.deviceConfig.externalBackupDir(),
      time: parts.now(),
      spare: options.spare,
    });
    lastRun = result;
    // Folded in here too, so the commit of the sale that waited behind the backup does not pay it.
    await parts.checkpoint();
    if (result.external && !result.external.ok) {
      console.error("[dafrel] external backup failed:", result.external.error);
    }
    return result;
  }

  async function isDue(): Promise<boolean> {
    const age = await manager.lastBackupAge(parts.internalDir, parts.now());
    return age === null || age > BACKUP_INTERVAL_MS;
  }

  const runIfDue = () =>
    mainQueue(async () => {
      if (await isDue()) await run();
    });

  return {
    manager,
    get lastRun() {
      return lastRun;
    },
    run,
    backupIfDue: () => runIfDue().catch((error) => console.error("[dafrel] backup failed", error)),
    async startBackupSchedule(every = defaultInterval) {
      await runIfDue().catch((error) => console.error("[dafrel] startup backup failed", error));
      every(() => {
        if (stopped) return;
        mainQueue(() => run()).catch((error) =>
          console.error("[dafrel] scheduled backup failed", error),
        );
      }, BACKUP_INTERVAL_MS);
    },
    exitBackup() {
      stopped = true;
      return mainQueue(() => run()).then(
        () => undefined,
        (error) => console.error("[dafrel] exit backup failed", error),
      );
    },
  };
}

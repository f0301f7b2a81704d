import { runAtOnce, type Runner } from "../queues/serialQueue";
import { BACKUPS_KEPT, type BackupFile, type BackupPlatform, type BackupRun } from "./backupTypes";
import { restoreSnapshot } from "./restoreSnapshot";
import { checkStaged, stageCopy } from "./stagedCopy";
import { createdAtOfName, isLeftoverName, isSnapshotName, snapshotFileName } from "./snapshotNames";

export const EXTERNAL_MISSING = "المجلد الخارجي غير موجود (هل الفلاشة موصولة؟)";

export interface RunBackupsRequest {
  dbPath: string;
  internalDir: string;
  externalDir: string | null;
  keep?: number;
  time: number;
  /** A snapshot that pruning must leave in place (the one a restore is about to read). */
  spare?: string;
  /**
   * Runs the steps that touch the live database or the folders' names (the main queue); the
   * checks of the copies run outside it. By default at once: the caller already holds the queue.
   */
  locked?: Runner;
}

/** The message of a thrown value: its `message`, or the value itself when it is a plain text. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Milliseconds since the newest snapshot's time, or null when there is none. */
export function ageOfNewest(records: readonly BackupFile[], now: number): number | null {
  if (records.length === 0) return null;
  const newest = Math.max(...records.map((record) => Date.parse(record.created_at) || 0));
  return now - newest;
}

export function createBackupManager(platform: BackupPlatform) {
  const { fs } = platform;

  /** The first stamp from `time` on whose snapshot name is free in every folder given. */
  async function freeStamp(folders: readonly string[], time: number): Promise<number> {
    let stamp = time;
    for (;;) {
      const taken = await Promise.all(
        folders.map((folder) => fs.exists(platform.join(folder, snapshotFileName(stamp)))),
      );
      if (!taken.includes(true)) return stamp;
      stamp += 1;
    }
  }

  /**
   * One verified snapshot in the folder; the file only gets its final name once verified. The
   * copy and the naming run in `locked`, the check between them outside it.
   */
  async function createBackup(
    dbPath: string,
    folder: string,
    time: number,
    locked: Runner = runAtOnce,
  ): Promise<BackupFile> {
    const staged = await locked(async () => {
      await fs.mkdir(folder);
      // Never replace a snapshot: with a clock that stands still (or a restore's own backup in
      // the same millisecond as the snapshot it restores) take the next free millisecond.
      const stamp = await freeStamp([folder], time);
      const file = snapshotFileName(stamp);
      const path = platform.join(folder, file);
      const partial = path + ".partial";
      await stageCopy(platform, partial, () => platform.vacuumInto(dbPath, partial));
      return { stamp, file, path, partial };
    });
    await checkStaged(platform, staged.partial, locked);
    return locked(async () => {
      const { stamp, file, path } = staged;
      await fs.rename(staged.partial, path);
      return { file, path, size: await fs.size(path), created_at: new Date(stamp).toISOString() };
    });
  }

  /** The folder's snapshots, newest name first; none when the folder does not exist. */
  async function listBackups(folder: string): Promise<BackupFile[]> {
    if (!(await fs.exists(folder))) return [];
    const names = (await fs.list(folder)).filter(isSnapshotName).sort().reverse();
    return Promise.all(
      names.map(async (file) => {
        const path = platform.join(folder, file);
        return { file, path, size: await fs.size(path), created_at: createdAtOfName(file) };
      }),
    );
  }

  /**
   * Deletes all but the newest `keep` snapshots, never `spare`, and what interrupted copies left;
   * answers the deleted snapshot names. Runs between copies, so no partial file is being written.
   */
  async function pruneBackups(folder: string, keep: number, spare?: string): Promise<string[]> {
    if (!(await fs.exists(folder))) return [];
    for (const name of (await fs.list(folder)).filter(isLeftoverName)) {
      await fs.remove(platform.join(folder, name));
    }
    const deleted: string[] = [];
    for (const record of (await listBackups(folder)).slice(keep)) {
      if (record.path === spare) continue;
      await fs.remove(record.path);
      deleted.push(record.file);
    }
    return deleted;
  }

  async function runBackups(request: RunBackupsRequest): Promise<BackupRun> {
    const keep = request.keep ?? BACKUPS_KEPT;
    const locked = request.locked ?? runAtOnce;
    const external = request.externalDir;
    // Both copies of one run carry one name, free in both folders.
    const time = await locked(async () => {
      const reachable = external !== null && (await fs.exists(external));
      return freeStamp(
        reachable ? [request.internalDir, external] : [request.internalDir],
        request.time,
      );
    });
    const internal = await createBackup(request.dbPath, request.internalDir, time, locked);
    await locked(() => pruneBackups(request.internalDir, keep, request.spare));
    if (external === null) return { internal, external: null };
    try {
      if (!(await locked(() => fs.exists(external)))) throw EXTERNAL_MISSING;
      const backup = await createBackup(
        request.dbPath,
        external,
        Date.parse(internal.created_at),
        locked,
      );
      await locked(() => pruneBackups(external, keep, request.spare));
      return { internal, external: { ok: true, backup } };
    } catch (error) {
      // An unplugged stick must not cost the shop its internal backup.
      return { internal, external: { ok: false, error: errorText(error) } };
    }
  }

  return {
    createBackup,
    listBackups,
    pruneBackups,
    runBackups,
    restoreBackup: (source: string, livePath: string, time: number) =>
      restoreSnapshot(platform, source, livePath, time),
    async lastBackupAge(folder: string, now: number): Promise<number | null> {
      return ageOfNewest(await listBackups(folder), now);
    },
  };
}

export type BackupManager = ReturnType<typeof createBackupManager>;

import { backupFailureText, STICK_COPY_FAILED } from "../../domain/backups/backupWords";
import { DomainError } from "../../domain/errors";
import { runAtOnce, type Runner } from "../queues/serialQueue";
import {
  BACKUPS_KEPT,
  type BackupFile,
  type BackupPlatform,
  type BackupRun,
  type ExternalBackupResult,
} from "./backupTypes";
import { restoreSnapshot } from "./restoreSnapshot";
import { checkStaged, stageCopy } from "./stagedCopy";
import {
  beforeRestoreName,
  createdAtOfName,
  isBeforeRestoreName,
  isLeftoverName,
  isSnapshotName,
  orderOfName,
  ordinaryName,
  snapshotFileName,
} from "../../domain/backups/snapshotNames";
import { requireRoom, roomOnStick, isOutOfRoom, type StickRoom } from "./backupRoom";

export const EXTERNAL_MISSING = "المجلد الخارجي غير موجود (هل الفلاشة موصولة؟)";
export const SNAPSHOT_NAME_TAKEN = "على الفلاشة نسخة بالاسم نفسه؛ لم تُنسخ هذه";

export interface RunBackupsRequest {
  dbPath: string;
  internalDir: string;
  externalDir: string | null;
  keep?: number;
  /** The clock, read the moment the snapshot is taken. */
  now: () => number;
  /** A snapshot that pruning must leave in place (the one a restore is about to read). */
  spare?: string;
  /**
   * Runs the steps that touch the live database or the folders' names (the main queue); the
   * checks of the copies run outside it. By default at once: the caller already holds the queue.
   */
  locked?: Runner;
}

export interface FolderAge {
  ms: number | null;
  unknown: boolean;
}

/**
 * When the last restore replaced the data: the place, in the order of making, of the newest copy
 * taken before a restore; 0 when there is none.
 */
export function lastRestoreOrder(records: readonly BackupFile[]): number {
  return records
    .filter((record) => record.before_restore)
    .reduce((last, record) => Math.max(last, orderOfName(record.file)), 0);
}

/**
 * The age of the newest snapshot made of the shop as it is, by the clock when it was made: `ms`
 * null when there is none, or when that clock stood after now (it was ahead, or now is behind):
 * the age is unknown. A copy made before the last restore (`restoredAt`, by default the one these
 * records tell) holds the data the restore replaced, not the shop as it is.
 */
export function ageOfNewest(
  all: readonly BackupFile[],
  now: number,
  restoredAt: number = lastRestoreOrder(all),
): FolderAge {
  const records = all.filter(
    (record) => !record.before_restore && orderOfName(record.file) > restoredAt,
  );
  if (records.length === 0) return { ms: null, unknown: false };
  const newest = records.reduce((best, record) =>
    orderOfName(record.file) > orderOfName(best.file) ? record : best,
  );
  const age = now - (Date.parse(newest.created_at) || 0);
  return age < 0 ? { ms: null, unknown: true } : { ms: age, unknown: false };
}

export function createBackupManager(platform: BackupPlatform) {
  const { fs } = platform;

  /**
   * The newest time written in a snapshot name of the folders. A folder to name after that cannot
   * be read (a stick pulled out meanwhile) adds none; its copy reports the failure.
   */
  async function newestStamp(folder: string, alsoAfter: readonly string[]): Promise<number> {
    let newest = -Infinity;
    const lists = [
      await fs.list(folder),
      ...(await Promise.all(alsoAfter.map((other) => fs.list(other).catch(() => [] as string[])))),
    ];
    for (const names of lists) {
      for (const name of names.filter(isSnapshotName)) {
        const time = orderOfName(name);
        if (time > 0 && time > newest) newest = time;
      }
    }
    return newest;
  }

  /**
   * One verified snapshot of the live database in `folder`, named by the moment it is taken
   * (read from `now` just before the copy); the name sorts after every snapshot in
   * `namingFolders` too. The copy reads on a connection of its own and the check reads only the
   * copy, so both run outside `locked`; looking at the names and giving the copy its own run in it.
   */
  async function snapshot(
    dbPath: string,
    folder: string,
    namingFolders: () => Promise<readonly string[]>,
    now: () => number,
    locked: Runner,
  ): Promise<BackupFile> {
    const newest = await locked(async () => {
      await fs.mkdir(folder);
      // A snapshot that would fill the disk would take the room the sales need.
      await requireRoom(platform, dbPath, folder);
      return newestStamp(folder, await namingFolders());
    });
    // Its place is its time, unless the clock stands behind a snapshot already there (set back,
    // or standing still): then the millisecond after the newest, and the name keeps the clock's
    // time too. So names sort in the order the snapshots were made, pruning never takes the
    // newest made, a name is never taken twice, and each shows when it was really made. Runs
    // never overlap: no other snapshot is named between the look and the copy.
    const made = now();
    const order = Math.max(made, newest + 1);
    const file = snapshotFileName(order, made);
    const path = platform.join(folder, file);
    const partial = path + ".partial";
    await stageCopy(platform, partial, () => platform.vacuumInto(dbPath, partial), locked);
    return nameChecked({ createdAt: new Date(made).toISOString(), file, path, partial }, locked);
  }

  /** Checks a staged copy outside `locked`, then gives it its name inside. */
  async function nameChecked(
    staged: { createdAt: string; file: string; path: string; partial: string },
    locked: Runner,
  ): Promise<BackupFile> {
    await checkStaged(platform, staged.partial, locked);
    return locked(async () => {
      const { createdAt, file, path } = staged;
      await fs.rename(staged.partial, path);
      return { file, path, size: await fs.size(path), created_at: createdAt };
    });
  }

  /**
   * A copy of a checked snapshot in another folder under the same name: the very file, so both
   * hold the same data, made durable and checked again where it lands.
   */
  async function copySnapshot(
    source: BackupFile,
    folder: string,
    locked: Runner,
  ): Promise<BackupFile> {
    const path = platform.join(folder, source.file);
    const partial = path + ".partial";
    await locked(async () => {
      if (await fs.exists(path)) throw new DomainError("NAME_TAKEN", SNAPSHOT_NAME_TAKEN);
    });
    await stageCopy(platform, partial, () => fs.copy(source.path, partial), locked);
    return nameChecked({ createdAt: source.created_at, file: source.file, path, partial }, locked);
  }

  /**
   * The copy on the stick, with room made first: a stick too small for all the snapshots kept
   * loses its oldest ones rather than every later copy. A copy that still finds the stick full
   * (its own bookkeeping took more) makes room once more, while old snapshots are left.
   */
  async function copyToStick(
    dbPath: string,
    source: BackupFile,
    folder: string,
    spare: readonly string[],
    locked: Runner,
  ): Promise<{ backup: BackupFile; madeRoom: string[] }> {
    const madeRoom: string[] = [];
    const room = (extra: number): Promise<StickRoom> =>
      locked(async () =>
        roomOnStick(platform, {
          dbPath,
          folder,
          bytes: source.size + extra,
          older: (await listBackups(folder)).filter(
            (record) => !record.before_restore && !spare.includes(record.path),
          ),
        }),
      );
    let extra = 0;
    for (;;) {
      const made = await room(extra);
      madeRoom.push(...made.deleted);
      try {
        return { backup: await copySnapshot(source, folder, locked), madeRoom };
      } catch (error) {
        if (!isOutOfRoom(error) || made.left === 0) throw error;
        // Ask for the room of one more snapshot than last time.
        extra += source.size;
      }
    }
  }

  /** One verified snapshot in the folder, named by `time` (or after the folder's newest). */
  function createBackup(
    dbPath: string,
    folder: string,
    time: number,
    locked: Runner = runAtOnce,
  ): Promise<BackupFile> {
    return snapshot(
      dbPath,
      folder,
      async () => [],
      () => time,
      locked,
    );
  }

  /** The folder's snapshots, newest name first; none when the folder does not exist. */
  async function listBackups(folder: string): Promise<BackupFile[]> {
    if (!(await fs.exists(folder))) return [];
    const names = (await fs.list(folder)).filter(isSnapshotName).sort().reverse();
    return Promise.all(
      names.map(async (file) => {
        const path = platform.join(folder, file);
        const record: BackupFile = {
          file,
          path,
          size: await fs.size(path),
          created_at: createdAtOfName(file),
        };
        if (isBeforeRestoreName(file)) record.before_restore = true;
        return record;
      }),
    );
  }

  /**
   * Marks a snapshot as the copy taken before a restore, so the rotation keeps it; the one
   * marked before goes back into the rotation. Answers the marked copy's path.
   */
  async function keepBeforeRestore(folder: string, snapshot: BackupFile): Promise<string> {
    for (const name of (await fs.list(folder)).filter(isBeforeRestoreName)) {
      if (name === snapshot.file) continue;
      await fs.rename(platform.join(folder, name), platform.join(folder, ordinaryName(name)));
    }
    const marked = platform.join(folder, beforeRestoreName(snapshot.file));
    if (marked !== snapshot.path) await fs.rename(snapshot.path, marked);
    return marked;
  }

  /** Whether a snapshot holds a sale; one that cannot be read counts as holding none. */
  async function holdsSales(path: string): Promise<boolean> {
    try {
      return (await platform.fileFacts(path)).last_invoice !== null;
    } catch (error) {
      console.error("[dafrel] reading a snapshot's sales failed", path, error);
      return false;
    }
  }

  /**
   * Deletes all but the newest `keep` snapshots, never those in `spare`, and what interrupted
   * copies left; answers the deleted snapshot names. Runs between copies, so no partial file is
   * being written. With `keepSales` (the newest snapshot is of a shop without sales) a snapshot
   * that holds sales is kept past the count: a shop started empty by mistake never pushes the
   * shop's real data out.
   */
  async function pruneBackups(
    folder: string,
    keep: number,
    spare: string | readonly string[] = [],
    keepSales = false,
  ): Promise<string[]> {
    if (!(await fs.exists(folder))) return [];
    const spared = typeof spare === "string" ? [spare] : spare;
    for (const name of (await fs.list(folder)).filter(isLeftoverName)) {
      await fs.remove(platform.join(folder, name));
    }
    const deleted: string[] = [];
    const rotation = (await listBackups(folder)).filter((record) => !record.before_restore);
    for (const record of rotation.slice(keep)) {
      if (spared.includes(record.path)) continue;
      if (keepSales && (await holdsSales(record.path))) continue;
      await fs.remove(record.path);
      deleted.push(record.file);
    }
    return deleted;
  }

  async function runBackups(request: RunBackupsRequest): Promise<BackupRun> {
    const keep = request.keep ?? BACKUPS_KEPT;
    const locked = request.locked ?? runAtOnce;
    const external = request.externalDir;
    const spare = request.spare === undefined ? [] : [request.spare];
    // Both copies of one run carry one name, after every snapshot in both folders.
    const reachableExternal = async () =>
      external !== null && (await fs.exists(external)) ? [external] : [];
    const internal = await snapshot(
      request.dbPath,
      request.internalDir,
      reachableExternal,
      request.now,
      locked,
    );
    const keepSales = !(await holdsSales(internal.path));
    // The snapshot just made is never pruned, whatever its name.
    await locked(() =>
      pruneBackups(request.internalDir, keep, [...spare, internal.path], keepSales),
    );
    if (external === null) return { internal, external: null };
    try {
      if (!(await locked(() => fs.exists(external))))
        throw new DomainError("EXTERNAL_MISSING", EXTERNAL_MISSING);
      const { backup, madeRoom } = await copyToStick(
        request.dbPath,
        internal,
        external,
        spare,
        locked,
      );
      await locked(() => pruneBackups(external, keep, [...spare, backup.path], keepSales));
      const result: ExternalBackupResult = { ok: true, backup };
      if (madeRoom.length > 0) result.made_room = madeRoom;
      return { internal, external: result };
    } catch (error) {
      // An unplugged stick must not cost the shop its internal backup.
      return {
        internal,
        external: { ok: false, error: backupFailureText(STICK_COPY_FAILED, error) },
      };
    }
  }

  return {
    createBackup,
    listBackups,
    pruneBackups,
    runBackups,
    keepBeforeRestore,
    restoreBackup: (source: string, livePath: string, time: number) =>
      restoreSnapshot(platform, source, livePath, time),
    /** Null when there is none or its age is unknown. */
    async lastBackupAge(folder: string, now: number): Promise<number | null> {
      return ageOfNewest(await listBackups(folder), now).ms;
    },
  };
}

export type BackupManager = ReturnType<typeof createBackupManager>;

import { DomainError } from "../../domain/errors";
import { IncompleteSchemaError } from "../../storage/schemaTables";
import { isDamagedFile } from "../damagedFile";
import type { BackupFile, BackupPlatform, BackupRun } from "./backupTypes";
import type { BackupService } from "./backupService";
import { readBackupCopy, type BackupCopy } from "./backupCopy";

export const NOT_A_BACKUP_MESSAGE = "هذا الملف ليس نسخة احتياطية سليمة من Dafrel";
export const BACKUP_GONE_MESSAGE =
  "هذه النسخة لم تعد موجودة، ربما حُذفت مع النسخ القديمة. اعرض النسخ المتاحة من جديد واختر غيرها";
export const LIVE_DATABASE_MESSAGE = "هذا الملف هو قاعدة البيانات المفتوحة نفسها";

export interface RestoreResult {
  restored: string;
  /** The backup taken just before the restore, which holds the data it replaced; null when none. */
  previous: string | null;
  /** What the restored copy holds, so the staff check what came after it; null when unread. */
  copy: BackupCopy | null;
}

/** What a restore needs from the backend; it runs inside a main-queue job, no backup alongside. */
export interface RestoreParts {
  platform: BackupPlatform;
  backups: BackupService;
  dbPath: string;
  /** The internal backups folder, where the copy taken before the restore is kept. */
  internalDir: string;
  now(): number;
  /** Closes the database handle; nobody is signed in afterwards. */
  closeDatabase(): Promise<void>;
  /** Opens the live path, migrates it, checks it holds every table, and starts a new session. */
  reopenDatabase(): Promise<void>;
}

async function requireSoundBackup(platform: BackupPlatform, source: string): Promise<void> {
  // A snapshot picked from the list may have been pruned by the run the restore waited behind.
  if (!(await platform.fs.exists(source))) throw new DomainError("NOT_FOUND", BACKUP_GONE_MESSAGE);
  try {
    await platform.verifyDb(source);
  } catch (error) {
    console.error("[dafrel] restore refused a file that failed its check:", error);
    throw new DomainError("INVALID", NOT_A_BACKUP_MESSAGE);
  }
}

/**
 * What the copy holds, for the words of the restore; a file that cannot be read so is left to
 * the checks of the restore itself, which refuse it with their own words.
 */
async function readCopy(platform: BackupPlatform, source: string): Promise<BackupCopy | null> {
  try {
    return await readBackupCopy(platform, source);
  } catch (error) {
    console.error("[dafrel] the copy's sales could not be read:", error);
    return null;
  }
}

/** Whether a file is there and passes its check. */
async function isSound(platform: BackupPlatform, path: string): Promise<boolean> {
  try {
    if (!(await platform.fs.exists(path))) throw "missing";
    await platform.verifyDb(path);
    return true;
  } catch (error) {
    console.error("[dafrel] the backup taken before the restore is not sound:", path, error);
    return false;
  }
}

/** The backup taken before the restore, marked to be kept; unmarked when marking fails. */
async function keptBeforeRestore(parts: RestoreParts, backup: BackupFile): Promise<string> {
  try {
    return await parts.backups.manager.keepBeforeRestore(parts.internalDir, backup);
  } catch (error) {
    console.error("[dafrel] marking the backup taken before the restore failed", error);
    return backup.path;
  }
}

/** Reopens after a failed restore, unless the live file is gone: opening would make an empty one. */
async function reopenOriginal(parts: RestoreParts): Promise<void> {
  try {
    if (!(await parts.platform.fs.exists(parts.dbPath))) {
      console.error("[dafrel] restore left no database at", parts.dbPath, "- it stays closed");
      return;
    }
    await parts.reopenDatabase();
  } catch (error) {
    console.error("[dafrel] reopening the database after a failed restore failed", error);
  }
}

/**
 * The backup of the data a restore replaces. A damaged live file cannot be copied, and is the
 * very reason to restore: the restore then goes on without it, and the file stays set aside.
 */
async function backupBeforeRestore(parts: RestoreParts, source: string): Promise<BackupRun | null> {
  try {
    return await parts.backups.run({ spare: source });
  } catch (error) {
    if (!isDamagedFile(error)) throw error;
    console.error("[dafrel] the damaged data file is set aside without a backup:", error);
    return null;
  }
}

/**
 * The restored data backed up at once, so the last backup is one that holds the shop as it now
 * is; the restore stands whether or not it could be taken (the schedule tries again).
 */
async function backupAfterRestore(parts: RestoreParts, source: string): Promise<void> {
  try {
    await parts.backups.run({ spare: source });
  } catch (error) {
    console.error("[dafrel] the backup of the restored data failed:", error);
  }
}

/**
 * Replaces the live database with a verified snapshot: a fresh backup first (which never prunes
 * the source), then the swap, then a new handle and session; once the restore stands, its
 * set-aside copy of the old file goes when the fresh backup, holding the same data, is on disk and
 * sound, and stays otherwise. A file that does not open, migrate
 * or hold every table of its version is taken away again and the original files reopened before
 * the error is answered.
 */
export async function restoreFrom(parts: RestoreParts, source: string): Promise<RestoreResult> {
  if (source === parts.dbPath) throw new DomainError("INVALID", LIVE_DATABASE_MESSAGE);
  await requireSoundBackup(parts.platform, source);
  const copy = await readCopy(parts.platform, source);
  const before = await backupBeforeRestore(parts, source);

  await parts.closeDatabase();
  try {
    const swapped = await parts.backups.manager.restoreBackup(source, parts.dbPath, parts.now());
    try {
      await parts.reopenDatabase();
    } catch (error) {
      await parts
        .closeDatabase()
        .catch((closeError) =>
          console.error("[dafrel] closing the restored database failed", closeError),
        );
      await swapped
        .undo()
        .catch((undoError) =>
          console.error("[dafrel] putting the database back failed", undoError),
        );
      if (error instanceof IncompleteSchemaError) {
        console.error(
          "[dafrel] restore refused a file that is not a whole database:",
          error.message,
        );
        throw new DomainError("INVALID", NOT_A_BACKUP_MESSAGE);
      }
      throw error;
    }
    if (swapped.previous === null) {
      await backupAfterRestore(parts, source);
      return { restored: source, previous: null, copy };
    }
    // The set-aside copy goes only once the backup that replaces it is there and sound; that
    // backup then leaves the rotation, so later runs never prune the data the restore replaced.
    const previous =
      before !== null && (await isSound(parts.platform, before.internal.path))
        ? await keptBeforeRestore(parts, before.internal)
        : swapped.previous;
    // A marker left by a failure here only makes the next start check the restored file again.
    await (previous === swapped.previous ? swapped.keepAside() : swapped.finish()).catch((error) =>
      console.error("[dafrel] finishing the restore failed", error),
    );
    await backupAfterRestore(parts, source);
    return { restored: source, previous, copy };
  } catch (error) {
    await reopenOriginal(parts);
    throw error;
  }
}

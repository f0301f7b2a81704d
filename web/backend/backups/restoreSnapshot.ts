import type { BackupPlatform } from "./backupTypes";
import { snapshotStamp } from "../../domain/backups/snapshotNames";
import { removeWithCompanions, stageVerified } from "./stagedCopy";

/** Names the set-aside database while a restore may still be undone; read at the next start. */
export const restoreMarkerPath = (livePath: string) => livePath + ".restoring";

/** Where a restore sets the old live file aside while it may still be undone. */
export const setAsidePath = (livePath: string, stamp: string) =>
  livePath + ".before-restore-" + stamp;

/** Only such a name is ever deleted as a set-aside copy, whatever a marker says. */
export function isSetAsideOf(livePath: string, path: string): boolean {
  const prefix = setAsidePath(livePath, "");
  return path.startsWith(prefix) && path.length > prefix.length;
}

export const UNCLEAN_CLOSE_MESSAGE =
  "the database did not close cleanly: its -wal file still holds changes";

export interface SwappedIn {
  /** The set-aside database, or null when there was no live file. */
  previous: string | null;
  /** Puts the set-aside database back in place of the restored one (which must be closed). */
  undo(): Promise<void>;
  /**
   * The restore stands and the backup taken before it is on disk and sound: the set-aside copy
   * goes (that backup holds the same data), then the marker, so a cut between them leaves a
   * marker naming nothing.
   */
  finish(): Promise<void>;
  /** The restore stands, but the set-aside copy stays: only the marker goes. */
  keepAside(): Promise<void>;
}

type Files = BackupPlatform["fs"];

/**
 * The closed live file's -wal and -shm must not stay beside the file renamed over it: SQLite would
 * read the old file's log into the new one. A clean close leaves an empty log or none.
 */
async function clearClosedCompanions(fs: Files, livePath: string): Promise<void> {
  if ((await fs.exists(livePath + "-wal")) && (await fs.size(livePath + "-wal")) > 0) {
    throw UNCLEAN_CLOSE_MESSAGE;
  }
  await fs.remove(livePath + "-wal");
  await fs.remove(livePath + "-shm");
}

/**
 * Puts a snapshot in place of the closed live database. The snapshot is copied beside the live
 * file and verified there; the live file is copied aside and the copy renamed over it, so a
 * whole database stands under the live name at every instant, also after a power cut.
 */
export async function restoreSnapshot(
  platform: BackupPlatform,
  source: string,
  livePath: string,
  time: number,
): Promise<SwappedIn> {
  const { fs } = platform;
  const marker = restoreMarkerPath(livePath);
  await platform.verifyDb(source);

  const staged = livePath + ".restore.partial";
  await stageVerified(platform, staged, () => fs.copy(source, staged));

  let previous: string | null = null;
  try {
    await clearClosedCompanions(fs, livePath);
    if (await fs.exists(livePath)) {
      previous = setAsidePath(livePath, snapshotStamp(time));
      await fs.writeText(marker, previous);
      await fs.copy(livePath, previous);
    }
    await fs.rename(staged, livePath);
  } catch (error) {
    // The live file was not replaced: nothing of this restore may stay behind, unless the live
    // file went missing, when the set-aside copy is what the next start brings back.
    const liveStands = await fs.exists(livePath);
    const cleanUp = [staged, ...(previous !== null && liveStands ? [previous, marker] : [])];
    for (const path of cleanUp) {
      await removeWithCompanions(fs, path).catch((removeError) =>
        console.error("[dafrel] cleaning up a failed restore failed", path, removeError),
      );
    }
    throw error;
  }

  return {
    previous,
    async undo() {
      // The refused copy's own -wal and -shm go with it.
      await fs.remove(livePath + "-wal");
      await fs.remove(livePath + "-shm");
      if (previous === null) await fs.remove(livePath);
      else await fs.rename(previous, livePath);
      await fs.remove(marker);
    },
    async finish() {
      // A copy that was never opened: it has no -wal or -shm of its own.
      if (previous !== null) await fs.remove(previous);
      await fs.remove(marker);
    },
    async keepAside() {
      await fs.remove(marker);
    },
  };
}

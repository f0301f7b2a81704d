import type { BackupPlatform } from "./backupTypes";
import { isSetAsideOf, restoreMarkerPath } from "./restoreSnapshot";
import { isLeftoverName } from "../../domain/backups/snapshotNames";
import { removeWithCompanions } from "./stagedCopy";
import { MissingDataFileError, shopSnapshots, type SnapshotFolder } from "./shopSnapshots";

export interface StartParts {
  platform: BackupPlatform;
  dataDir: string;
  /** The live database file's bare name. */
  liveName: string;
  /** Folders where a cut backup or restore may have left copies. */
  copyFolders: readonly string[];
  /** The snapshot folders: a missing or empty live file beside a shop's snapshots is not opened. */
  snapshotFolders: readonly SnapshotFolder[];
  /** Opens, migrates and, when asked, checks that every table of the version is there. */
  open(checkTables: boolean): Promise<void>;
  close(): Promise<void>;
}

/**
 * Deletes what an interrupted copy left; nothing writes copies while the program starts. A folder
 * that cannot be cleaned (a stick gone read-only) must not keep the shop from opening.
 */
async function removeLeftovers(parts: StartParts): Promise<void> {
  const { fs } = parts.platform;
  for (const folder of parts.copyFolders) {
    try {
      if (!(await fs.exists(folder))) continue;
      for (const name of (await fs.list(folder)).filter(isLeftoverName)) {
        await fs.remove(parts.platform.join(folder, name));
      }
    } catch (error) {
      console.error("[dafrel] removing leftover copies failed in", folder, error);
    }
  }
}

/** The newest set-aside database, by the stamp in its name. */
async function newestSetAside(parts: StartParts): Promise<string | null> {
  const prefix = parts.liveName + ".before-restore-";
  const names = (await parts.platform.fs.list(parts.dataDir))
    .filter((name) => name.startsWith(prefix) && !/-(wal|shm|journal)$/.test(name))
    .sort();
  return names.length === 0 ? null : parts.platform.join(parts.dataDir, names[names.length - 1]);
}

/**
 * Opening a missing or empty live file would start a new shop, whose snapshots would then push
 * the shop's own out of the rotation: while a set-up shop's snapshots stand beside it, the start
 * stops and the owner chooses. A sound file costs one look at its size.
 */
async function refuseEmptyBesideSnapshots(parts: StartParts, livePath: string): Promise<void> {
  const { fs } = parts.platform;
  const present = await fs.exists(livePath);
  if (present && (await fs.size(livePath)) > 0) return;
  const snapshots = await shopSnapshots(parts.platform, parts.snapshotFolders);
  if (snapshots.length === 0) return;
  throw new MissingDataFileError(present ? "empty" : "missing", snapshots);
}

/**
 * Opens the live database after whatever a power cut or a killed process interrupted: removes
 * leftover copies, brings set-aside data back when the live file is missing, and when a restore
 * was cut short and its file does not open whole, puts back the data it had set aside; once the
 * live file opens, the copy a marked restore set aside goes.
 */
export async function openAtStart(parts: StartParts): Promise<void> {
  const { fs } = parts.platform;
  const livePath = parts.platform.join(parts.dataDir, parts.liveName);
  const marker = restoreMarkerPath(livePath);
  await removeLeftovers(parts);

  const markedAside = (await fs.readText(marker))?.trim() || null;
  const previous = markedAside !== null && (await fs.exists(markedAside)) ? markedAside : null;
  if (!(await fs.exists(livePath))) {
    // Opening would create an empty database while the shop's data stand beside it.
    const aside = previous ?? (await newestSetAside(parts));
    if (aside !== null) {
      console.error("[dafrel] no database at start; bringing back", aside);
      if (await fs.exists(aside + "-wal")) await fs.copy(aside + "-wal", livePath + "-wal");
      await fs.copy(aside, livePath);
    }
  }

  await refuseEmptyBesideSnapshots(parts, livePath);
  try {
    await parts.open(markedAside !== null);
  } catch (error) {
    if (previous === null) throw error;
    console.error(
      "[dafrel] the file of an interrupted restore does not open whole; the data from before it come back",
      error,
    );
    await parts
      .close()
      .catch((closeError) => console.error("[dafrel] closing the refused file failed", closeError));
    await fs.remove(livePath + "-wal");
    await fs.remove(livePath + "-shm");
    await fs.rename(previous, livePath);
    await parts.open(false);
  }
  // Whatever opened stands now; the set-aside copy goes before the marker naming it.
  if (previous !== null && isSetAsideOf(livePath, previous) && (await fs.exists(previous))) {
    await removeWithCompanions(fs, previous);
  }
  if (markedAside !== null) await fs.remove(marker);
}

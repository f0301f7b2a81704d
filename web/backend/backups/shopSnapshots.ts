import type { DbFileFacts } from "../../boot/platform.types";
import { orderOfName } from "../../domain/backups/snapshotNames";
import { errorText } from "../errorText";
import { createBackupManager } from "./backupManager";
import type { BackupFile, BackupPlatform } from "./backupTypes";

export type SnapshotPlace = "internal" | "external";

export interface SnapshotFolder {
  dir: string;
  place: SnapshotPlace;
}

/** A snapshot offered at start, with what it holds. */
export interface ShopSnapshot extends BackupFile {
  place: SnapshotPlace;
  facts: DbFileFacts;
}

/** How many of the newest snapshots are read for what they hold. */
const SNAPSHOTS_READ = 10;

/** A snapshot of a shop someone set up, or that sold. */
export const isOfSetUpShop = (facts: DbFileFacts): boolean =>
  (facts.users ?? 0) > 0 || facts.sales > 0;

async function recordsOf(platform: BackupPlatform, folder: SnapshotFolder) {
  try {
    const records = await createBackupManager(platform).listBackups(folder.dir);
    return records.map((record) => ({ ...record, place: folder.place }));
  } catch (error) {
    // A stick pulled out, or a folder that cannot be read, offers nothing.
    console.error("[dafrel] listing snapshots failed in", folder.dir, errorText(error));
    return [];
  }
}

/**
 * The newest snapshots of a set-up shop in the folders, newest first, each with its facts; a
 * snapshot whose facts cannot be read is left out (it could not be restored either).
 */
export async function shopSnapshots(
  platform: BackupPlatform,
  folders: readonly SnapshotFolder[],
): Promise<ShopSnapshot[]> {
  const all = (await Promise.all(folders.map((folder) => recordsOf(platform, folder))))
    .flat()
    .sort((a, b) => orderOfName(b.file) - orderOfName(a.file) || b.file.localeCompare(a.file));
  const found: ShopSnapshot[] = [];
  for (const record of all.slice(0, SNAPSHOTS_READ)) {
    try {
      const facts = await platform.fileFacts(record.path);
      if (isOfSetUpShop(facts)) found.push({ ...record, facts });
    } catch (error) {
      console.error("[dafrel] reading a snapshot failed", record.path, errorText(error));
    }
  }
  return found;
}

export type MissingState = "missing" | "empty";

/** The live file is missing or empty while snapshots of the shop stand beside it. */
export class MissingDataFileError extends Error {
  readonly state: MissingState;
  readonly snapshots: ShopSnapshot[];

  constructor(state: MissingState, snapshots: ShopSnapshot[]) {
    super(
      state === "missing"
        ? "the data file is missing beside snapshots of the shop"
        : "the data file is empty beside snapshots of the shop",
    );
    this.name = "MissingDataFileError";
    this.state = state;
    this.snapshots = snapshots;
  }
}

// Restoring at start, before any backend runs: the host's file commands put a verified snapshot in
// place of a data file that is missing, empty or does not open; the file it replaces is set aside
// under its ".before-restore-" name and never deleted. The page then starts again on it.
import { setAsidePath } from "../backend/backups/restoreSnapshot";
import { shopSnapshots, type ShopSnapshot } from "../backend/backups/shopSnapshots";
import { snapshotFolders } from "../backend/backups/snapshotFolders";
import { stageVerified } from "../backend/backups/stagedCopy";
import { createDeviceConfigStore } from "../backend/deviceConfig";
import { runAtOnce } from "../backend/queues/serialQueue";
import { isSnapshotName, snapshotStamp } from "../domain/backups/snapshotNames";
import type { HostClient, Platform } from "./platform.types";

export const DATABASE_FILE = "dafrel.db";
const COMPANIONS = ["-wal", "-shm", "-journal"] as const;

export interface StartFiles {
  host: Pick<HostClient, "invoke">;
  platform: Platform;
  now: () => number;
}

const livePath = ({ platform }: StartFiles) => platform.join(platform.dataDir, DATABASE_FILE);

async function folders({ platform }: StartFiles) {
  const config = createDeviceConfigStore(
    platform.fs,
    platform.join(platform.dataDir, "device-config.json"),
    runAtOnce,
  );
  const external = await config.externalBackupDir().catch(() => null);
  return snapshotFolders(platform.join(platform.dataDir, "backups"), external);
}

/** The shop's newest snapshots in the internal folder and the external one, newest first. */
export async function findStartSnapshots(files: StartFiles): Promise<ShopSnapshot[]> {
  return shopSnapshots(files.platform, await folders(files));
}

/** The newest snapshot that passes its check, or null when none does. */
export async function newestSound(
  files: StartFiles,
  snapshots: readonly ShopSnapshot[],
): Promise<ShopSnapshot | null> {
  for (const snapshot of snapshots) {
    try {
      await files.platform.verifyDb(snapshot.path);
      return snapshot;
    } catch (error) {
      console.error("[dafrel] a snapshot failed its check:", snapshot.path, error);
    }
  }
  return null;
}

/**
 * Puts a verified copy of `source` in place of the data file. The copy is staged and checked
 * beside the live file first; then the live file and its companions are set aside and the copy
 * takes the live name. Answers where the old file went, or null when there was none.
 */
export async function restoreAtStart(
  files: StartFiles,
  source: string,
): Promise<{ aside: string | null }> {
  const { fs } = files.platform;
  const live = livePath(files);
  // A boot that stopped part way may still hold the file open.
  await files.host.invoke("db_close");
  await files.platform.verifyDb(source);
  const staged = live + ".restore.partial";
  await stageVerified(files.platform, staged, () => fs.copy(source, staged));

  const aside = setAsidePath(live, snapshotStamp(files.now()));
  let setAside = false;
  if (await fs.exists(live)) {
    await fs.rename(live, aside);
    setAside = true;
  }
  for (const suffix of COMPANIONS) {
    // The old file's log belongs to it, never to the copy that takes its name.
    if (await fs.exists(live + suffix)) await fs.rename(live + suffix, aside + suffix);
  }
  await fs.rename(staged, live);
  return { aside: setAside ? aside : null };
}

/** Where a new shop's start puts the earlier shop's snapshots of one folder. */
export const setAsideFolder = (files: StartFiles, dir: string) =>
  files.platform.join(dir, "set-aside-" + snapshotStamp(files.now()));

/**
 * Moves every snapshot of the snapshot folders into a folder of their own beside them, where the
 * rotation of the new shop never reaches; answers the folders they went to and how many went.
 */
export async function setSnapshotsAside(
  files: StartFiles,
): Promise<Array<{ folder: string; moved: number }>> {
  const { fs } = files.platform;
  const moved: Array<{ folder: string; moved: number }> = [];
  for (const { dir } of await folders(files)) {
    if (!(await fs.exists(dir))) continue;
    const names = (await fs.list(dir)).filter(isSnapshotName);
    if (names.length === 0) continue;
    const target = setAsideFolder(files, dir);
    await fs.mkdir(target);
    for (const name of names) {
      await fs.rename(files.platform.join(dir, name), files.platform.join(target, name));
    }
    moved.push({ folder: target, moved: names.length });
  }
  return moved;
}

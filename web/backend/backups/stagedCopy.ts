import type { Runner } from "../queues/serialQueue";
import { runAtOnce } from "../queues/serialQueue";
import type { BackupPlatform } from "./backupTypes";

// Files SQLite may keep beside a database; they belong to that file and never to another name.
const COMPANIONS = ["-journal", "-wal", "-shm"] as const;

type Files = BackupPlatform["fs"];

/** Deletes a file with its SQLite companions; missing ones are fine. */
export async function removeWithCompanions(fs: Files, path: string): Promise<void> {
  for (const suffix of COMPANIONS) await fs.remove(path + suffix);
  await fs.remove(path);
}

async function removeFailedCopy(fs: Files, partial: string): Promise<void> {
  await removeWithCompanions(fs, partial).catch((removeError) =>
    console.error("[dafrel] removing a failed copy failed", partial, removeError),
  );
}

/**
 * Writes a copy under `partial` with `produce`, unchecked; the copy runs outside `locked`, which
 * takes the removals. A failure leaves nothing under the partial name and passes the error on.
 */
export async function stageCopy(
  platform: BackupPlatform,
  partial: string,
  produce: () => Promise<unknown>,
  locked: Runner = runAtOnce,
): Promise<void> {
  // A leftover of an earlier failure would make the copy fail or be mistaken for it.
  await locked(() => removeWithCompanions(platform.fs, partial));
  try {
    await produce();
  } catch (error) {
    await locked(() => removeFailedCopy(platform.fs, partial));
    throw error;
  }
}

/**
 * Checks a staged copy; the check reads only that file, so it runs outside `locked`, which takes
 * the removal of a copy that fails it. The error is passed on.
 */
export async function checkStaged(
  platform: BackupPlatform,
  partial: string,
  locked: Runner = runAtOnce,
): Promise<void> {
  try {
    await platform.verifyDb(partial);
  } catch (error) {
    await locked(() => removeFailedCopy(platform.fs, partial));
    throw error;
  }
}

/** `stageCopy` and `checkStaged` in one go; the caller gives the copy its real name. */
export async function stageVerified(
  platform: BackupPlatform,
  partial: string,
  produce: () => Promise<unknown>,
): Promise<void> {
  await stageCopy(platform, partial, produce);
  await checkStaged(platform, partial);
}

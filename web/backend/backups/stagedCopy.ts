import type { BackupPlatform } from "./backupTypes";

// Files SQLite may keep beside a database; they belong to that file and never to another name.
const COMPANIONS = ["-journal", "-wal", "-shm"] as const;

type Files = BackupPlatform["fs"];

/** Deletes a file with its SQLite companions; missing ones are fine. */
export async function removeWithCompanions(fs: Files, path: string): Promise<void> {
  for (const suffix of COMPANIONS) await fs.remove(path + suffix);
  await fs.remove(path);
}

/**
 * Writes a copy under `partial` with `produce` and checks it; the caller gives it its real name.
 * A failure leaves nothing under the partial name and passes the error on.
 */
export async function stageVerified(
  platform: BackupPlatform,
  partial: string,
  produce: () => Promise<unknown>,
): Promise<void> {
  // A leftover of an earlier failure would make the copy fail or be mistaken for it.
  await removeWithCompanions(platform.fs, partial);
  try {
    await produce();
    await platform.verifyDb(partial);
  } catch (error) {
    await removeWithCompanions(platform.fs, partial).catch((removeError) =>
      console.error("[dafrel] removing a failed copy failed", partial, removeError),
    );
    throw error;
  }
}

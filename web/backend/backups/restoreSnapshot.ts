import type { BackupPlatform } from "./backupTypes";
import { snapshotStamp } from "./snapshotNames";

// SQLite's companion files travel with the database they belong to.
const DATABASE_FILES = ["", "-wal", "-shm"] as const;

export interface SwappedIn {
  /** The set-aside database, or null when there was no live file. */
  previous: string | null;
  /** Takes the restored files away again and puts the set-aside ones back. */
  undo(): Promise<void>;
}

type Move = { from: string; to: string };

async function moveBack(platform: BackupPlatform, moves: readonly Move[]): Promise<void> {
  for (const move of [...moves].reverse()) await platform.fs.rename(move.to, move.from);
}

/**
 * Puts a snapshot in place of the closed live database. The snapshot is first copied beside the
 * live file (the host's copy is flushed to disk) and verified there, so the live files are set
 * aside only once a sound replacement is ready; any failure after that moves them back.
 */
export async function restoreSnapshot(
  platform: BackupPlatform,
  source: string,
  livePath: string,
  time: number,
): Promise<SwappedIn> {
  const { fs } = platform;
  await platform.verifyDb(source);

  const staged = livePath + ".restore.partial";
  await fs.remove(staged);
  try {
    await fs.copy(source, staged);
    await platform.verifyDb(staged);
  } catch (error) {
    await fs.remove(staged).catch((removeError) =>
      console.error("[dafrel] removing a staged restore failed", removeError),
    );
    throw error;
  }

  const aside = livePath + ".before-restore-" + snapshotStamp(time);
  const moves: Move[] = [];
  try {
    for (const suffix of DATABASE_FILES) {
      if (!(await fs.exists(livePath + suffix))) continue;
      await fs.rename(livePath + suffix, aside + suffix);
      moves.push({ from: livePath + suffix, to: aside + suffix });
    }
    await fs.rename(staged, livePath);
  } catch (error) {
    await moveBack(platform, moves).catch((moveError) =>
      console.error("[dafrel] putting the database back failed", moveError),
    );
    await fs.remove(staged).catch((removeError) =>
      console.error("[dafrel] removing a staged restore failed", removeError),
    );
    throw error;
  }

  return {
    previous: moves.length > 0 && moves[0].from === livePath ? aside : null,
    async undo() {
      // The restored copy may have grown companion files while it was open.
      for (const suffix of DATABASE_FILES) await fs.remove(livePath + suffix);
      await moveBack(platform, moves);
    },
  };
}

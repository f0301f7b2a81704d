import type { DbFileFacts } from "../../boot/platform.types";
import { createdAtOfName } from "../../domain/backups/snapshotNames";
import type { BackupPlatform } from "./backupTypes";

const TIME_ZERO = new Date(0).toISOString();

/** What a backup file holds, as the owner is told before and after restoring it. */
export interface BackupCopy {
  /** When the copy was taken, read from its name; null when the name does not tell. */
  created_at: string | null;
  facts: DbFileFacts;
}

const fileNameOf = (path: string) =>
  path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);

export async function readBackupCopy(platform: BackupPlatform, path: string): Promise<BackupCopy> {
  const created = createdAtOfName(fileNameOf(path));
  return {
    created_at: created === TIME_ZERO ? null : created,
    facts: await platform.fileFacts(path),
  };
}

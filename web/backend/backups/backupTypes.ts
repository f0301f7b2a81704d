import type { Platform } from "../../boot/platform.types";

/** One snapshot file. */
export interface BackupFile {
  file: string;
  path: string;
  size: number;
  created_at: string;
}

export type ExternalBackupResult = { ok: true; backup: BackupFile } | { ok: false; error: string };

/** The outcome of one backup run: the internal snapshot and the external copy, if one is set. */
export interface BackupRun {
  internal: BackupFile;
  external: ExternalBackupResult | null;
}

/** The platform members the backups use. */
export type BackupPlatform = Pick<Platform, "join" | "vacuumInto" | "verifyDb" | "fs">;

export const BACKUP_INTERVAL_MS = 6 * 60 * 60 * 1000;
export const BACKUPS_KEPT = 30;

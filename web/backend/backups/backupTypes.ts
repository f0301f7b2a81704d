import type { Platform } from "../../boot/platform.types";

/** One snapshot file. */
export interface BackupFile {
  file: string;
  path: string;
  size: number;
  /** When it was made, by the clock then. */
  created_at: string;
  /** The copy taken before a restore, kept out of the rotation. */
  before_restore?: boolean;
}

export type ExternalBackupResult =
  /** `made_room`: the oldest snapshots deleted from the folder to make room for this one. */
  { ok: true; backup: BackupFile; made_room?: string[] } | { ok: false; error: string };

/** The outcome of one backup run: the internal snapshot and the external copy, if one is set. */
export interface BackupRun {
  internal: BackupFile;
  external: ExternalBackupResult | null;
}

/** The platform members the backups use. */
export type BackupPlatform = Pick<
  Platform,
  "join" | "vacuumInto" | "verifyDb" | "fileFacts" | "fs"
>;

/** Room a snapshot leaves free on the database's disk, for the sales written meanwhile and after. */
export const SALES_ROOM_BYTES = 32 * 1024 * 1024;

export const BACKUP_INTERVAL_MS = 6 * 60 * 60 * 1000;
export const BACKUPS_KEPT = 30;

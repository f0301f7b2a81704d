// The write-ahead log's upkeep. Left to itself SQLite checkpoints inside whichever commit passes
// a thousand pages, so now and then a sale pays for it; the backend checkpoints when the till is
// idle and after backups instead, and SQLite's own checkpoint stays only as the bound.
import type { DbHandle } from "./dbHandle.types";

/** Pages (4 KiB each) the log may grow to before a commit checkpoints it after all. */
export const WAL_BOUND_PAGES = 8_192;
/** Bytes the log file is cut back to once it has been checkpointed. */
export const WAL_KEEP_BYTES = 32 * 1024 * 1024;

export async function boundWal(db: DbHandle): Promise<void> {
  await db.all(`PRAGMA wal_autocheckpoint = ${WAL_BOUND_PAGES}`);
  await db.all(`PRAGMA journal_size_limit = ${WAL_KEEP_BYTES}`);
}

/** Copies the log into the database without waiting on anything; the next write starts it anew. */
export async function checkpointWal(db: DbHandle): Promise<void> {
  await db.all("PRAGMA wal_checkpoint(PASSIVE)");
}

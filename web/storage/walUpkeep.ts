// The write-ahead log's upkeep. Left to itself SQLite checkpoints inside whichever commit passes
// a thousand pages, so now and then a sale pays for it; the backend checkpoints when the till is
// idle and after backups instead, and SQLite's own checkpoint stays only as the bound.
//
// A checkpoint that copies the whole log makes the next commit start the log anew, and a new
// log's header is flushed on its own before the commit's frames are: on a slow card a sale after
// a pause would pay two flushes. So an idle moment copies the log only once it has grown by about
// a hundred sales; the sales in between each pay one flush.
import type { DbHandle } from "./dbHandle.types";

/** Pages (4 KiB each) the log may grow to before a commit checkpoints it after all. */
export const WAL_BOUND_PAGES = 8_192;
/** Bytes the log file is cut back to once it has been checkpointed. */
export const WAL_KEEP_BYTES = 32 * 1024 * 1024;
/** Rows written since the last checkpoint before an idle moment copies the log (a 5-line sale writes about 20). */
export const CHECKPOINT_AFTER_CHANGES = 2_000;

export async function boundWal(db: DbHandle): Promise<void> {
  await db.all(`PRAGMA wal_autocheckpoint = ${WAL_BOUND_PAGES}`);
  await db.all(`PRAGMA journal_size_limit = ${WAL_KEEP_BYTES}`);
}

/** The connection's count of rows written at each handle's last checkpoint. */
const changesAtCheckpoint = new WeakMap<DbHandle, number>();

async function changesSoFar(db: DbHandle): Promise<number> {
  const [row] = await db.all<{ changes: number }>("SELECT total_changes() AS changes");
  return Number(row?.changes ?? 0);
}

/** Copies the log into the database without waiting on anything; the next write starts it anew. */
export async function checkpointWal(db: DbHandle): Promise<void> {
  const changes = await changesSoFar(db);
  await db.all("PRAGMA wal_checkpoint(PASSIVE)");
  changesAtCheckpoint.set(db, changes);
}

/** The idle moment's checkpoint: only once enough has been written since the last one. */
export async function checkpointLongWal(db: DbHandle): Promise<void> {
  const written = (await changesSoFar(db)) - (changesAtCheckpoint.get(db) ?? 0);
  if (written >= CHECKPOINT_AFTER_CHANGES) await checkpointWal(db);
}

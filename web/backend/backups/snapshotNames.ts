// Snapshot files are named by their time, so the name alone gives the order and the age.

const PREFIX = "dafrel-";
const SUFFIX = ".db";
const STAMPED = /^dafrel-(\d{4}-\d{2}-\d{2})T(\d{2})-(\d{2})-(\d{2})-(\d{3})Z\.db$/;
const TIME_ZERO = new Date(0).toISOString();

/** The ISO-8601 UTC time with every ":" and "." replaced by "-", safe in any file name. */
export function snapshotStamp(timeMs: number): string {
  return new Date(timeMs).toISOString().replace(/[:.]/g, "-");
}

export function snapshotFileName(timeMs: number): string {
  return PREFIX + snapshotStamp(timeMs) + SUFFIX;
}

export function isSnapshotName(name: string): boolean {
  return name.startsWith(PREFIX) && name.endsWith(SUFFIX);
}

/** The time written in a snapshot's name; time zero for a name without a readable stamp. */
export function createdAtOfName(name: string): string {
  const match = STAMPED.exec(name);
  if (!match) return TIME_ZERO;
  const [, date, hours, minutes, seconds, millis] = match;
  return `${date}T${hours}:${minutes}:${seconds}.${millis}Z`;
}

// A copy being written carries ".partial" (SQLite may add its own "-journal", "-wal", "-shm"); one
// still there when nothing is writing is what an interrupted backup or restore left behind.
const LEFTOVER = /\.partial(-journal|-wal|-shm)?$/;

export function isLeftoverName(name: string): boolean {
  return LEFTOVER.test(name);
}

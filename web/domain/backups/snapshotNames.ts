// Snapshot files are named by their place in the order of making, so the name alone gives the
// order. When the clock stood behind a snapshot already there (set forward once, then corrected),
// the name also carries the clock of the moment it was made, which gives its date and age.

const PREFIX = "dafrel-";
const SUFFIX = ".db";
const MADE = "-made-";
// The copy taken just before a restore, which holds the data the restore replaced.
const BEFORE_RESTORE = "-before-restore";
const STAMP = String.raw`(\d{4}-\d{2}-\d{2})T(\d{2})-(\d{2})-(\d{2})-(\d{3})Z`;
const STAMPED = new RegExp(`^dafrel-${STAMP}(?:${MADE}${STAMP})?(${BEFORE_RESTORE})?\\.db$`);
const TIME_ZERO = new Date(0).toISOString();

/** The ISO-8601 UTC time with every ":" and "." replaced by "-", safe in any file name. */
export function snapshotStamp(timeMs: number): string {
  return new Date(timeMs).toISOString().replace(/[:.]/g, "-");
}

/** The name of a snapshot at `orderMs` in the order of making, made when the clock read `madeMs`. */
export function snapshotFileName(orderMs: number, madeMs: number = orderMs): string {
  const made = madeMs === orderMs ? "" : MADE + snapshotStamp(madeMs);
  return PREFIX + snapshotStamp(orderMs) + made + SUFFIX;
}

export function isSnapshotName(name: string): boolean {
  return name.startsWith(PREFIX) && name.endsWith(SUFFIX);
}

function isoOf(parts: readonly string[]): string {
  const [date, hours, minutes, seconds, millis] = parts;
  return `${date}T${hours}:${minutes}:${seconds}.${millis}Z`;
}

/** The place of a snapshot in the order of making; 0 for a name without a readable stamp. */
export function orderOfName(name: string): number {
  const match = STAMPED.exec(name);
  return match ? Date.parse(isoOf(match.slice(1, 6))) : 0;
}

/** When the snapshot was made, by the clock then; time zero for a name without a readable stamp. */
export function createdAtOfName(name: string): string {
  const match = STAMPED.exec(name);
  if (!match) return TIME_ZERO;
  return isoOf(match[6] === undefined ? match.slice(1, 6) : match.slice(6, 11));
}

export function isBeforeRestoreName(name: string): boolean {
  return STAMPED.exec(name)?.[11] !== undefined;
}

/** The same snapshot marked as the copy taken before a restore. */
export function beforeRestoreName(name: string): string {
  if (!STAMPED.test(name) || isBeforeRestoreName(name)) return name;
  return name.slice(0, -SUFFIX.length) + BEFORE_RESTORE + SUFFIX;
}

/** The same snapshot back in the ordinary rotation. */
export function ordinaryName(name: string): string {
  if (!isBeforeRestoreName(name)) return name;
  return name.slice(0, -(BEFORE_RESTORE + SUFFIX).length) + SUFFIX;
}

// A copy being written carries ".partial" (SQLite may add its own "-journal", "-wal", "-shm"); one
// still there when nothing is writing is what an interrupted backup or restore left behind.
const LEFTOVER = /\.partial(-journal|-wal|-shm)?$/;

export function isLeftoverName(name: string): boolean {
  return LEFTOVER.test(name);
}

/**
 * Local time, one source for the whole program. The host answers its zone as the system's zone
 * data tell it (the data the database's 'localtime' reads); the page's script engine may carry
 * older data (a zone that brought summer time back shows an hour off), so nothing here asks the
 * engine for a local time once the host's table is known. Until then the engine's own zone stands.
 */

/** [from ms, seconds east of UTC], sorted by moment; each holds until the next one's moment. */
export type ZoneOffsets = ReadonlyArray<readonly [number, number]>;

export interface HostZone {
  now_ms: number;
  /** The host's wall clock at `now_ms`, "YYYY-MM-DDTHH:MM:SS". */
  now_local: string;
  offsets: ZoneOffsets;
}

let table: ZoneOffsets | null = null;

function readOffsets(value: unknown): ZoneOffsets | null {
  if (!Array.isArray(value) || value.length === 0) return null;
  const rows: Array<readonly [number, number]> = [];
  for (const row of value) {
    if (!Array.isArray(row) || row.length !== 2) return null;
    const [from, seconds] = row.map(Number);
    if (!Number.isFinite(from) || !Number.isInteger(seconds)) return null;
    if (rows.length > 0 && from <= rows[rows.length - 1][0]) return null;
    rows.push([from, seconds]);
  }
  return rows;
}

/** The host's `local_zone` answer, or null when it is missing or malformed. */
export function readHostZone(value: unknown): HostZone | null {
  if (typeof value !== "object" || value === null) return null;
  const given = value as { now_ms?: unknown; now_local?: unknown; offsets?: unknown };
  const offsets = readOffsets(given.offsets);
  const now = Number(given.now_ms);
  const local = typeof given.now_local === "string" ? given.now_local : "";
  return offsets && Number.isFinite(now) ? { now_ms: now, now_local: local, offsets } : null;
}

/** From now on local times follow this table; null goes back to the engine's own zone. */
export function useHostZone(zone: HostZone | null): void {
  table = zone?.offsets ?? null;
}

function tableOffsetMs(offsets: ZoneOffsets, ms: number): number {
  let low = 0;
  let high = offsets.length - 1;
  if (ms < offsets[0][0]) return offsets[0][1] * 1000;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle][0] <= ms) low = middle;
    else high = middle - 1;
  }
  return offsets[low][1] * 1000;
}

/** Milliseconds east of UTC that local time is at the instant. */
export function localOffsetMs(ms: number): number {
  if (table) return tableOffsetMs(table, ms);
  return -new Date(ms).getTimezoneOffset() * 60_000;
}

/** A date whose UTC fields read the local wall clock at the instant (read it with getUTC…). */
export function wallClock(value: Date | number | string): Date {
  const ms = value instanceof Date ? value.getTime() : new Date(value).getTime();
  return new Date(ms + localOffsetMs(ms));
}

const DAY_MS = 86_400_000;

/**
 * The instant at a local wall-clock time (year, month 0-11, day and minutes past midnight, each
 * allowed to run over as Date's setters do). A time that happens twice (the hour repeated when
 * summer time ends) is its first; one that never happens (the hour skipped) reads with the offset
 * before the change, as the engine reads it.
 */
export function instantOfWall(
  year: number,
  monthIndex: number,
  day: number,
  minutes: number,
): number {
  const wall = new Date(0);
  wall.setUTCFullYear(year, monthIndex, day);
  wall.setUTCHours(0, minutes, 0, 0);
  const ms = wall.getTime();
  const before = localOffsetMs(ms - DAY_MS);
  const after = localOffsetMs(ms + DAY_MS);
  const early = ms - before;
  const late = ms - after;
  const earlyFits = localOffsetMs(early) === before;
  const lateFits = localOffsetMs(late) === after;
  if (earlyFits && lateFits) return Math.min(early, late);
  if (lateFits) return late;
  return early;
}

/**
 * An instant written in local time with the given Intl options (any locale); the options' own
 * time zone is ignored.
 */
export function formatLocal(
  locale: string,
  options: Intl.DateTimeFormatOptions,
  value: Date | number | string,
): string {
  return new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" }).format(wallClock(value));
}

/**
 * Where the table and the host's clock disagree at start-up, or where the engine's own zone reads
 * the next year differently (its zone data are older): texts for the console, empty when all agree.
 */
export function zoneDisagreements(zone: HostZone): string[] {
  const found: string[] = [];
  const { now_ms, now_local } = zone;
  const shown = new Date(now_ms + tableOffsetMs(zone.offsets, now_ms)).toISOString().slice(0, 19);
  if (shown !== now_local) found.push(`local time ${shown} differs from the host's ${now_local}`);
  for (let ms = now_ms; ms < now_ms + 366 * DAY_MS; ms += DAY_MS) {
    const engine = -new Date(ms).getTimezoneOffset() * 60_000;
    const host = tableOffsetMs(zone.offsets, ms);
    if (engine !== host) {
      found.push(
        `the web engine's zone is ${engine / 60_000} min from UTC on ${new Date(ms).toISOString().slice(0, 10)}, the system's ${host / 60_000}: times follow the system`,
      );
      break;
    }
  }
  return found;
}

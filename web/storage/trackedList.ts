// A long list read once per open database and then brought up to date from the rows changed
// since: TEMP triggers write the changed keys into a TEMP table. TEMP objects live only in this
// connection, so the file, its schema and its version stay as they are; a new handle (a restore,
// a new open) starts with no list, and a commit by another connection makes the next read whole.
import type { DbHandle, Row } from "./dbHandle.types";
import { runningUnderTest } from "../domain/runMode";

/** A row's place in the list: SQLite's ORDER BY of a text column, then an integer. */
export interface ListOrder {
  at: string;
  seq: number;
}

export interface TrackedListSpec<R extends Row, T> {
  /** The TEMP table of changed keys, e.g. "dafrel_changed_products". */
  changes: string;
  keyType: "TEXT" | "INTEGER";
  /** CREATE TEMP TRIGGER IF NOT EXISTS … statements writing keys into `changes`. */
  triggers: readonly string[];
  /** The whole list, in its order. */
  selectAll: string;
  /** The rows of the list among the keys in ?1 (a JSON array), in the same order. */
  selectChanged: string;
  keyOf(row: R): string | number;
  orderOf(row: R): ListOrder;
  record(row: R): T;
}

interface Snapshot<T> {
  dataVersion: number;
  keys: (string | number)[];
  orders: ListOrder[];
  records: T[];
  /** Each key's place in the arrays. */
  places: Map<string | number, number>;
}

/**
 * SQLite compares TEXT by its UTF-8 bytes, that is by code point; UTF-16 code units put the
 * surrogates of U+10000 and above before U+E000..U+FFFF, so those two ranges swap places here.
 */
export function compareSqliteText(a: string, b: string): number {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x === y) continue;
    if (x >= 0xd800 && y >= 0xd800) return byteRank(x) - byteRank(y);
    return x - y;
  }
  return a.length - b.length;
}

function byteRank(unit: number): number {
  return unit >= 0xe000 ? unit - 0x800 : unit + 0x2000;
}

export function compareOrder(a: ListOrder, b: ListOrder): number {
  return compareSqliteText(a.at, b.at) || a.seq - b.seq;
}

/**
 * A record and its nested values are shared by every later answer: nobody may change them. The
 * tests freeze them to catch a change; the program does not pay for it (a tenth of a second on a
 * catalogue of 50,000).
 */
export const frozen: <T>(value: T) => T = runningUnderTest() ? deepFrozen : (value) => value;

function deepFrozen<T>(value: T): T {
  Object.freeze(value);
  // for…in rather than Object.values: no array made per record on a list of 50,000.
  for (const key in value) {
    const member: unknown = value[key];
    if (member !== null && typeof member === "object" && !Object.isFrozen(member))
      deepFrozen(member);
  }
  return value;
}

/**
 * A trigger's statement that notes in `changes` the keys `source` selects (as column `k`) not
 * noted yet. A trigger's statements take the conflict rule of the statement that fires them (an
 * upsert's aborts), so the noting must never conflict: the keys are made distinct and those
 * already noted left out, instead of an INSERT OR IGNORE.
 */
export function noteKeys(changes: string, source: string): string {
  return (
    `INSERT INTO ${changes} (key) SELECT DISTINCT k FROM (${source})` +
    ` WHERE k IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ${changes} WHERE key = k)`
  );
}

/** TEMP triggers noting in `changes` the `key` column of every row inserted, updated or deleted in `table`. */
export function changeTriggers(changes: string, table: string, key: string): string[] {
  const name = `${changes}_${table}`;
  const note = (source: string) => `BEGIN ${noteKeys(changes, source)}; END`;
  return [
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_i AFTER INSERT ON main.${table} ${note(`SELECT NEW.${key} AS k`)}`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_u AFTER UPDATE ON main.${table} ${note(`SELECT OLD.${key} AS k UNION SELECT NEW.${key}`)}`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_d AFTER DELETE ON main.${table} ${note(`SELECT OLD.${key} AS k`)}`,
  ];
}

export async function dataVersion(db: DbHandle): Promise<number> {
  const [row] = await db.all<{ data_version: number }>("PRAGMA data_version");
  return row.data_version;
}

export interface TrackedList<T> {
  /**
   * The list as a full read would answer it now; records of unchanged rows keep their identity,
   * and so does the array while nothing changed. Records are frozen and the array must not be
   * changed: later answers share them.
   */
  read(): Promise<T[]>;
  /** Starts noting changes now, so the first read sends only its read. */
  track(): Promise<void>;
}

/** Changes read alone whatever the list's size: a short list's whole read would cost as little. */
const FEW_CHANGES = 100;

export function createTrackedList<R extends Row, T>(
  db: DbHandle,
  spec: TrackedListSpec<R, T>,
): TrackedList<T> {
  let snapshot: Snapshot<T> | null = null;
  let tracking = false;

  async function startTracking() {
    await db.run(
      `CREATE TEMP TABLE IF NOT EXISTS ${spec.changes} (key ${spec.keyType} PRIMARY KEY) WITHOUT ROWID`,
    );
    for (const trigger of spec.triggers) await db.run(trigger);
    tracking = true;
  }

  function snapshotOf(
    dataVersion: number,
    keys: Snapshot<T>["keys"],
    orders: ListOrder[],
    records: T[],
  ) {
    const places = new Map<string | number, number>();
    keys.forEach((key, place) => places.set(key, place));
    return { dataVersion, keys, orders, records, places };
  }

  async function readWhole(): Promise<Snapshot<T>> {
    if (!tracking) await startTracking();
    // Emptied before the read, so a change made after it is still waiting next time.
    await db.run(`DELETE FROM temp.${spec.changes}`);
    const version = await dataVersion(db);
    const rows = await db.all<R>(spec.selectAll);
    return snapshotOf(
      version,
      rows.map(spec.keyOf),
      rows.map(spec.orderOf),
      rows.map((row) => frozen(spec.record(row))),
    );
  }

  async function readChanges(before: Snapshot<T>): Promise<Snapshot<T>> {
    // The file's version comes with the keys taken, saving the host a round trip. More changes
    // than the list holds (a whole catalogue moved in) are left for a whole read, which costs
    // less than reading them and answers no more than the list.
    const changed = await db.all<{ key: string | number; version: number }>(
      `DELETE FROM temp.${spec.changes} WHERE (SELECT COUNT(*) FROM temp.${spec.changes}) <= ?` +
        ` RETURNING key, (SELECT data_version FROM pragma_data_version) AS version`,
      [Math.max(before.keys.length, FEW_CHANGES)],
    );
    if (changed.length === 0) {
      const [left] = await db.all<{ version: number; changes: number }>(
        `SELECT (SELECT data_version FROM pragma_data_version) AS version,` +
          ` (SELECT COUNT(*) FROM temp.${spec.changes}) AS changes`,
      );
      return left.version !== before.dataVersion || left.changes > 0 ? readWhole() : before;
    }
    // Another connection wrote to the file: its changes went past these triggers.
    if (changed[0].version !== before.dataVersion) return readWhole();
    const keys = changed.map((row) => row.key);
    const rows = await db.all<R>(spec.selectChanged, [keys]);
    return replacedInPlace(before, keys, rows) ?? merged(before, new Set(keys), rows);
  }

  /** The common case (a sale's stock, an edit): every changed row stays listed at its place. */
  function replacedInPlace(before: Snapshot<T>, keys: unknown[], rows: R[]): Snapshot<T> | null {
    if (rows.length !== keys.length) return null;
    const places: number[] = [];
    for (const row of rows) {
      const place = before.places.get(spec.keyOf(row));
      if (place === undefined || compareOrder(spec.orderOf(row), before.orders[place]) !== 0)
        return null;
      places.push(place);
    }
    const records = before.records.slice();
    rows.forEach((row, i) => (records[places[i]] = frozen(spec.record(row))));
    return { ...before, records };
  }

  function merged(before: Snapshot<T>, changed: Set<unknown>, rows: R[]): Snapshot<T> {
    const keys: (string | number)[] = [];
    const orders: ListOrder[] = [];
    const records: T[] = [];
    let next = 0;
    const placeFreshUpTo = (order: ListOrder | null) => {
      while (next < rows.length) {
        const row = rows[next];
        const place = spec.orderOf(row);
        if (order !== null && compareOrder(place, order) > 0) return;
        keys.push(spec.keyOf(row));
        orders.push(place);
        records.push(frozen(spec.record(row)));
        next += 1;
      }
    };
    for (let i = 0; i < before.keys.length; i++) {
      if (changed.has(before.keys[i])) continue;
      placeFreshUpTo(before.orders[i]);
      keys.push(before.keys[i]);
      orders.push(before.orders[i]);
      records.push(before.records[i]);
    }
    placeFreshUpTo(null);
    return snapshotOf(before.dataVersion, keys, orders, records);
  }

  return {
    async read() {
      try {
        snapshot = snapshot === null ? await readWhole() : await readChanges(snapshot);
        return snapshot.records;
      } catch (error) {
        // Whatever was taken from the change table is lost with the failure: start over.
        snapshot = null;
        throw error;
      }
    },
    async track() {
      if (!tracking) await startTracking();
    },
  };
}

const lists = new WeakMap<DbHandle, Map<object, TrackedList<unknown>>>();

/** The one tracked list of `spec` for this handle. */
export function trackedList<R extends Row, T>(
  db: DbHandle,
  spec: TrackedListSpec<R, T>,
): TrackedList<T> {
  let byHandle = lists.get(db);
  if (!byHandle) lists.set(db, (byHandle = new Map()));
  let list = byHandle.get(spec) as TrackedList<T> | undefined;
  if (!list) byHandle.set(spec, (list = createTrackedList(db, spec)));
  return list;
}

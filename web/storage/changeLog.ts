// Which rows of a table changed since a mark handed out earlier, for devices that poll a list:
// TEMP triggers note each changed key with a rising number, so a poll reads only the rows changed
// after its mark. As with the tracked lists, TEMP objects live only in this connection and leave
// the file and its schema alone. A mark names the log it came from: a new handle (a restore, a
// new open), or a commit by another connection that went past these triggers, starts a new log,
// and a mark of any other log asks for the whole list again.
import type { DbHandle } from "./dbHandle.types";

export interface ChangeLogSpec {
  /** The TEMP table of changed keys, e.g. "dafrel_kitchen_changes". */
  log: string;
  /** The table watched, in the main schema. */
  table: string;
  /** Its key column, TEXT. */
  key: string;
}

export interface ChangesSince {
  /** The mark to hand out with this answer. */
  mark: string;
  /** Rows noted after this number are what changed; null: the whole list is to be sent. */
  after: number | null;
  /** The log's latest number: no row is noted after it yet. */
  latest: number;
}

interface LogState {
  name: string;
  dataVersion: number;
}

function triggers({ log, table, key }: ChangeLogSpec): string[] {
  // Two plain statements that cannot conflict: inside a trigger SQLite takes the conflict rule
  // of the statement that fired it, so an OR clause here would turn to IGNORE or FAIL there.
  const note = (row: string) =>
    `UPDATE ${log} SET seq = (SELECT max(seq) + 1 FROM temp.${log}) WHERE key = ${row}.${key}; ` +
    `INSERT INTO ${log} (key, seq) SELECT ${row}.${key}, (SELECT coalesce(max(seq), 0) + 1 FROM temp.${log}) ` +
    `WHERE NOT EXISTS (SELECT 1 FROM temp.${log} WHERE key = ${row}.${key})`;
  const name = `${log}_${table}`;
  return [
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_i AFTER INSERT ON main.${table} BEGIN ${note("NEW")}; END`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_u AFTER UPDATE ON main.${table} BEGIN ${note("NEW")}; END`,
    // A key that changes leaves its old key behind: that row is gone from the list.
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_k AFTER UPDATE OF ${key} ON main.${table} WHEN OLD.${key} IS NOT NEW.${key} BEGIN ${note("OLD")}; END`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${name}_d AFTER DELETE ON main.${table} BEGIN ${note("OLD")}; END`,
  ];
}

const newLogName = () => globalThis.crypto.randomUUID().slice(0, 8);

async function startLog(db: DbHandle, spec: ChangeLogSpec): Promise<void> {
  await db.run(
    `CREATE TEMP TABLE IF NOT EXISTS ${spec.log} (key TEXT PRIMARY KEY, seq INTEGER NOT NULL) WITHOUT ROWID`,
  );
  await db.run(`CREATE INDEX IF NOT EXISTS temp.${spec.log}_seq ON ${spec.log} (seq)`);
  for (const trigger of triggers(spec)) await db.run(trigger);
}

/** The number in `mark` when it is a mark of the log `name` that is not ahead of `latest`. */
function markedNumber(mark: unknown, name: string, latest: number): number | null {
  if (typeof mark !== "string") return null;
  const match = /^([0-9a-f]{8})\.(\d{1,15})$/.exec(mark);
  if (!match || match[1] !== name) return null;
  const number = Number(match[2]);
  return number <= latest ? number : null;
}

const logs = new WeakMap<DbHandle, Map<ChangeLogSpec, LogState>>();

/**
 * Starts the log of `spec` on this handle if needed and answers what a poll holding `mark`
 * (from an earlier answer, or anything else on a first poll) is to be sent.
 */
export async function changesSince(
  db: DbHandle,
  spec: ChangeLogSpec,
  mark: unknown,
): Promise<ChangesSince> {
  let byHandle = logs.get(db);
  if (!byHandle) logs.set(db, (byHandle = new Map()));
  if (!byHandle.has(spec)) await startLog(db, spec);
  // One statement, as each costs a round trip to the host: whether another connection wrote to
  // the file (its changes went past these triggers) and the log's latest number.
  const [row] = await db.all<{ version: number; latest: number }>(
    `SELECT (SELECT data_version FROM pragma_data_version) AS version, coalesce(max(seq), 0) AS latest FROM temp.${spec.log}`,
  );
  let state = byHandle.get(spec);
  if (!state || row.version !== state.dataVersion) {
    state = { name: newLogName(), dataVersion: row.version };
    byHandle.set(spec, state);
  }
  return {
    mark: `${state.name}.${row.latest}`,
    after: markedNumber(mark, state.name, row.latest),
    latest: row.latest,
  };
}

export interface ListSince<T> {
  mark: string;
  /** True: `items` is the whole list; false: the rows changed since the mark. */
  full: boolean;
  items: T[];
}

/** The whole list for a first or untrusted mark, else only the rows changed after it. */
export async function listSince<T>(
  db: DbHandle,
  spec: ChangeLogSpec,
  mark: unknown,
  read: { whole: () => Promise<T[]>; changed: (after: number) => Promise<T[]> },
): Promise<ListSince<T>> {
  const since = await changesSince(db, spec, mark);
  // A mark at the latest number: nothing changed, and nothing to ask the host.
  const items =
    since.after === null
      ? await read.whole()
      : since.after === since.latest
        ? []
        : await read.changed(since.after);
  return { mark: since.mark, full: since.after === null, items };
}

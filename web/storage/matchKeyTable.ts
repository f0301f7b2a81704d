// Keys the page computes for a table's rows (a name in its comparison form, say), kept in a TEMP
// table beside the rows, so a lookup by those keys is one indexed statement instead of a read of
// every row. TEMP triggers note the rows changed since, and the keys follow them before each
// lookup. TEMP tables take part in the connection's transactions: a rollback undoes the keys'
// changes together with the rows'. A commit by another connection went past the triggers: the keys
// are then made afresh.
import type { DbHandle, Row } from "./dbHandle.types";
import { noteKeys } from "./trackedList";

export interface MatchKeySpec<R extends Row> {
  /** The TEMP table of keys, e.g. "dafrel_product_match_keys", with `id` and the key columns. */
  keys: string;
  columns: readonly string[];
  /** The TEMP table of changed ids. */
  changes: string;
  /** The table watched and the columns its keys are made from; its key column is `id`. */
  table: string;
  watched: readonly string[];
  /** `id` and what the keys are made of, of the rows that may be met. */
  selectAll: string;
  /** The same among the ids in ?1 (a JSON array). */
  selectChanged: string;
  /** The row's keys by column; "" for a key it does not have. */
  keysOf(row: R): Record<string, string>;
}

// Rows written per statement as one JSON list.
const ROWS_PER_STATEMENT = 5000;

function statements<R extends Row>(spec: MatchKeySpec<R>): string[] {
  const { keys, changes, table, columns } = spec;
  const note = (source: string) => `BEGIN ${noteKeys(changes, source)}; END`;
  return [
    `CREATE TEMP TABLE IF NOT EXISTS ${keys} (id TEXT PRIMARY KEY, ${columns.map((c) => `${c} TEXT NOT NULL`).join(", ")}) WITHOUT ROWID`,
    ...columns.map((c) => `CREATE INDEX IF NOT EXISTS temp.${keys}_${c} ON ${keys} (${c})`),
    `CREATE TEMP TABLE IF NOT EXISTS ${keys}_made (version INTEGER NOT NULL)`,
    `CREATE TEMP TABLE IF NOT EXISTS ${changes} (key TEXT PRIMARY KEY) WITHOUT ROWID`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${changes}_i AFTER INSERT ON main.${table} ${note("SELECT NEW.id AS k")}`,
    // Other columns (a sale's stock) change no key and note nothing.
    `CREATE TEMP TRIGGER IF NOT EXISTS ${changes}_u AFTER UPDATE OF id, ${spec.watched.join(", ")} ON main.${table} ${note("SELECT OLD.id AS k UNION SELECT NEW.id")}`,
    `CREATE TEMP TRIGGER IF NOT EXISTS ${changes}_d AFTER DELETE ON main.${table} ${note("SELECT OLD.id AS k")}`,
  ];
}

const tracked = new WeakMap<DbHandle, Set<object>>();

/**
 * Sets the key table and its triggers up on this connection, once per handle. Outside a
 * transaction: a rollback would undo them behind the handle's back.
 */
export async function trackMatchKeys<R extends Row>(
  db: DbHandle,
  spec: MatchKeySpec<R>,
): Promise<void> {
  let specs = tracked.get(db);
  if (!specs) tracked.set(db, (specs = new Set()));
  if (specs.has(spec)) return;
  for (const statement of statements(spec)) await db.run(statement);
  specs.add(spec);
}

async function writeKeys<R extends Row>(db: DbHandle, spec: MatchKeySpec<R>, rows: R[]) {
  const { keys, columns } = spec;
  for (let at = 0; at < rows.length; at += ROWS_PER_STATEMENT) {
    const batch = rows.slice(at, at + ROWS_PER_STATEMENT).map((row) => {
      const made = spec.keysOf(row);
      return [row.id, ...columns.map((c) => made[c] ?? "")];
    });
    await db.run(
      `INSERT OR REPLACE INTO temp.${keys} (id, ${columns.join(", ")})
       SELECT r.value ->> 0, ${columns.map((_, i) => `r.value ->> ${i + 1}`).join(", ")}
       FROM json_each(?1) r`,
      [batch],
    );
  }
}

/**
 * Brings the keys up to date with the rows, inside the caller's transaction (after
 * `trackMatchKeys`): made afresh on a first use or after another connection's commit, else from
 * the rows changed since.
 */
export async function refreshMatchKeys<R extends Row>(
  db: DbHandle,
  spec: MatchKeySpec<R>,
): Promise<void> {
  const { keys, changes } = spec;
  const [state] = await db.all<{ made: number | null; version: number }>(
    `SELECT (SELECT version FROM temp.${keys}_made) AS made,` +
      ` (SELECT data_version FROM pragma_data_version) AS version`,
  );
  if (state.made !== state.version) {
    await db.run(`DELETE FROM temp.${keys}`);
    await db.run(`DELETE FROM temp.${changes}`);
    await writeKeys(db, spec, await db.all<R>(spec.selectAll));
    await db.run(`DELETE FROM temp.${keys}_made`);
    await db.run(`INSERT INTO temp.${keys}_made (version) VALUES (?)`, [state.version]);
    return;
  }
  const changed = await db.all<{ key: string }>(`DELETE FROM temp.${changes} RETURNING key`);
  if (changed.length === 0) return;
  const ids = changed.map((row) => row.key);
  await db.run(`DELETE FROM temp.${keys} WHERE id IN (SELECT value FROM json_each(?1))`, [ids]);
  await writeKeys(db, spec, await db.all<R>(spec.selectChanged, [ids]));
}

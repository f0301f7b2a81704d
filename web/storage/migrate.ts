import type { DbHandle } from "./dbHandle.types";
import { MIGRATIONS, SCHEMA_VERSION } from "./migrations";
import { splitSqlScript } from "./splitSqlScript";

export { MIGRATIONS, SCHEMA_VERSION };

// A table rebuild copies rows into "<table>_new"; rows that point at missing records (written while
// foreign keys were off) stop it there, and SQLite's text does not say which table.
const REBUILD_COPY = /^INSERT INTO (\w+)_new\b/i;
const FOREIGN_KEY_FAILURE = "FOREIGN KEY constraint failed";

async function runMigrationStatement(db: DbHandle, statement: string): Promise<void> {
  try {
    await db.run(statement);
  } catch (error) {
    const table = REBUILD_COPY.exec(statement)?.[1];
    if (table && typeof error === "string" && error.includes(FOREIGN_KEY_FAILURE)) {
      throw `${error} (rebuilding ${table})`;
    }
    throw error;
  }
}

async function readVersion(db: DbHandle): Promise<number> {
  await db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  const rows = await db.all<{ version: unknown }>("SELECT version FROM schema_version");
  if (rows.length === 0) {
    await db.run("INSERT INTO schema_version (version) VALUES (0)");
    return 0;
  }
  const version = rows[0].version ?? 0;
  if (typeof version !== "number" || !Number.isInteger(version) || version < 0) {
    throw `unreadable schema version: ${JSON.stringify(version)}`;
  }
  return version;
}

/**
 * Brings the database to the current schema, one committed transaction per script. A failing
 * script leaves the database at the last version that succeeded; a newer file is left alone.
 */
export async function migrate(db: DbHandle): Promise<void> {
  let version = await readVersion(db);
  while (version < SCHEMA_VERSION) {
    const next = version + 1;
    await db.transaction(async () => {
      for (const statement of splitSqlScript(MIGRATIONS[version])) {
        await runMigrationStatement(db, statement);
      }
      await db.run("UPDATE schema_version SET version = ?", [next]);
    });
    version = next;
  }
}

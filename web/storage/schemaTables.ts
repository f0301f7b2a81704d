import type { DbHandle } from "./dbHandle.types";
import { MIGRATIONS, SCHEMA_VERSION } from "./migrations";
import { splitSqlScript } from "./splitSqlScript";

const CREATE = /^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+)/i;
const DROP = /^\s*DROP\s+TABLE\s+(?:IF\s+EXISTS\s+)?(\w+)/i;
const RENAME = /^\s*ALTER\s+TABLE\s+(\w+)\s+RENAME\s+TO\s+(\w+)/i;

/** The tables a database holds at `version`, read from the migration scripts themselves. */
export function tablesOfVersion(version: number): Set<string> {
  const tables = new Set<string>(["schema_version"]);
  for (const script of MIGRATIONS.slice(0, version)) {
    for (const statement of splitSqlScript(script)) {
      const renamed = RENAME.exec(statement);
      if (renamed) {
        tables.delete(renamed[1]);
        tables.add(renamed[2]);
        continue;
      }
      const created = CREATE.exec(statement)?.[1];
      if (created) tables.add(created);
      const dropped = DROP.exec(statement)?.[1];
      if (dropped) tables.delete(dropped);
    }
  }
  return tables;
}

/** A sound SQLite file that lacks tables of its schema version. */
export class IncompleteSchemaError extends Error {
  constructor(
    readonly version: number,
    readonly missing: readonly string[],
  ) {
    super(`the database lacks tables of schema version ${version}: ${missing.join(", ")}`);
    this.name = "IncompleteSchemaError";
  }
}

/**
 * Fails when the database lacks a table of its schema version: a sound SQLite file that is not
 * this program's database (or a damaged one) must not be taken for the shop's data.
 */
export async function requireCompleteSchema(db: DbHandle): Promise<void> {
  const [row] = await db.all<{ version: unknown }>("SELECT version FROM schema_version");
  const version = typeof row?.version === "number" ? Math.min(row.version, SCHEMA_VERSION) : 0;
  const present = new Set(
    (await db.all<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table'")).map(
      (r) => r.name,
    ),
  );
  const missing = [...tablesOfVersion(version)].filter((table) => !present.has(table)).sort();
  if (missing.length > 0) throw new IncompleteSchemaError(version, missing);
}

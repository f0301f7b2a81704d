// Every row of every table, to show that a refused call left the whole database as it was.
import type { DbHandle } from "../storage/dbHandle.types";

const quoted = (name: string) => `"${name.replace(/"/g, '""')}"`;

/** Each table's rows as JSON texts, sorted, so that equal contents compare equal whatever the scan order. */
export async function databaseRows(db: DbHandle): Promise<Record<string, string[]>> {
  const tables = await db.all<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
  );
  const contents: Record<string, string[]> = {};
  for (const { name } of tables) {
    const rows = await db.all<Record<string, unknown>>(`SELECT * FROM ${quoted(name)}`);
    contents[name] = rows.map((row) => JSON.stringify(row)).sort();
  }
  return contents;
}

import type { DbHandle } from "../../storage/dbHandle.types";
import { parseStoredJson } from "../../domain/json";

/** The stored JSON value of a settings key, or null when the key has no row. */
export async function readSetting(db: DbHandle, key: string): Promise<unknown> {
  const rows = await db.all<{ value_json: unknown }>(
    "SELECT value_json FROM settings WHERE key = ?",
    [key],
  );
  return rows.length === 0 ? null : parseStoredJson(rows[0].value_json);
}

export async function writeSetting(db: DbHandle, key: string, value: unknown): Promise<void> {
  await db.run(
    "INSERT INTO settings (key, value_json) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json",
    [key, JSON.stringify(value)],
  );
}

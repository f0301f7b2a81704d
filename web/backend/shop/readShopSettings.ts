import { plainObject } from "../../domain/json";
import { DEFAULT_DAY_START_MINUTE, dayStartMinute } from "../../domain/dates";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { readSetting } from "./settingsStore";
import type { ShopSettings } from "./shopSettings";

export type StoredShopSettings = ShopSettings & Record<string, unknown>;

/** The stored `shop` settings object; an empty object when missing or not an object. */
export async function readShopSettings(db: DbHandle): Promise<StoredShopSettings> {
  return plainObject<StoredShopSettings>(await readSetting(db, "shop"));
}

/** The day start of the stored shop settings; unreadable settings give 04:00. */
export async function readDayStartMinute(db: DbHandle): Promise<number> {
  const row = await firstRow<{ value_json: unknown }>(
    db,
    "SELECT value_json FROM settings WHERE key = ?",
    ["shop"],
  );
  if (!row || typeof row.value_json !== "string") return DEFAULT_DAY_START_MINUTE;
  try {
    return dayStartMinute(JSON.parse(row.value_json));
  } catch {
    return DEFAULT_DAY_START_MINUTE;
  }
}

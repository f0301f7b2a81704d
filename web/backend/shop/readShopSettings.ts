import type { DbHandle } from "../../storage/dbHandle.types";
import { readSetting } from "./settingsStore";
import type { ShopSettings } from "./shopSettings";

export type StoredShopSettings = ShopSettings & Record<string, unknown>;

/** The stored `shop` settings object; an empty object when missing or not an object. */
export async function readShopSettings(db: DbHandle): Promise<StoredShopSettings> {
  const value = await readSetting(db, "shop");
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as StoredShopSettings) : {};
}

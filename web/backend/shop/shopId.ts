import type { DbHandle } from "../../storage/dbHandle.types";
import { readSetting } from "./settingsStore";

/** The shop's id that its linked tills know it by; null until it is first needed. */
export async function readShopId(db: DbHandle): Promise<string | null> {
  const value = await readSetting(db, "shop_id");
  return typeof value === "string" && value !== "" ? value : null;
}

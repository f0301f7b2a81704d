// What a shop-network request reads before anything else: the shop's settings (whether the
// network is on, the tables, the kitchen screen) and the device asking. Each statement costs a
// round trip to the host while phones poll, so the two come in one statement. Every column is
// read by its alias: SQLite names a bare column as the file spells it, in whatever case.
import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { StoredShopSettings } from "../shop/readShopSettings";
import { tillFromRow, type TabletRow, type TillDevice, type TillRow } from "./deviceStore";

const SHOP_JSON = "(SELECT value_json FROM settings WHERE key = 'shop') AS shop_json";

type WithShop<T> = { shop_json: unknown } & { [K in keyof T]: T[K] | null };

/** The shop settings and the unrevoked tablet whose token has this hash (none for null). */
export async function shopAndTablet(
  db: DbHandle,
  tokenHash: string | null,
): Promise<{ shop: StoredShopSettings; tablet: TabletRow | null }> {
  const [row] = await db.all<WithShop<TabletRow>>(
    `SELECT ${SHOP_JSON}, d.id AS id, d.name AS name, d.role AS role, d.created_at AS created_at,
       d.last_seen_at AS last_seen_at
     FROM (SELECT 1) LEFT JOIN lan_devices d ON d.token_hash = ? AND d.revoked_at IS NULL`,
    [tokenHash],
  );
  const { shop_json, ...tablet } = row;
  return {
    shop: parseJsonObject<StoredShopSettings>(shop_json),
    tablet: tablet.id === null ? null : (tablet as TabletRow),
  };
}

/** The shop settings and the till with this device id, revoked or not. */
export async function shopAndTill(
  db: DbHandle,
  id: string,
): Promise<{ shop: StoredShopSettings; till: TillDevice | null }> {
  const [row] = await db.all<WithShop<TillRow>>(
    `SELECT ${SHOP_JSON}, d.id AS id, d.name AS name, d.device_no AS device_no, d.secret AS secret,
       d.revoked_at AS revoked_at, d.last_seen_at AS last_seen_at, d.queued AS queued,
       d.app_version AS app_version
     FROM (SELECT 1) LEFT JOIN lan_devices d ON d.id = ? AND d.role = 'cashier'`,
    [id],
  );
  const { shop_json, ...till } = row;
  return {
    shop: parseJsonObject<StoredShopSettings>(shop_json),
    till: till.id === null ? null : tillFromRow(till as TillRow),
  };
}

// The copy of the main till's catalogue, clients, users, shop and offers a linked till sells from.
// Every read has a fixed order, so the same data always give the same text and revision.
import type { DbHandle } from "../../storage/dbHandle.types";
import { readSetting } from "../shop/settingsStore";
import { sha256Hex } from "./cryptoKeys";

export interface MirrorSnapshot {
  products: Record<string, unknown>[];
  clients: Record<string, unknown>[];
  users: Record<string, unknown>[];
  shop: unknown;
  offers: Record<string, unknown>[];
}

export async function buildMirror(db: DbHandle): Promise<MirrorSnapshot> {
  const products = await db.all(
    `SELECT id, code, name, category, unit, price_minor, cost_minor, qty_milli, min_qty_milli,
       track_stock, extra_json, archived, created_at FROM products ORDER BY id`,
  );
  const clients = await db.all(
    `SELECT c.id, c.name, c.phone, c.extra_json, c.archived, c.created_at,
       COALESCE((SELECT SUM(d.amount_minor) FROM debt_txns d WHERE d.client_id = c.id), 0)
         AS balance_minor
     FROM clients c ORDER BY c.id`,
  );
  const users = await db.all(
    "SELECT id, name, role, pin_salt, pin_hash, active, created_at FROM users ORDER BY id",
  );
  const offers = await db.all(
    `SELECT id, kind, name, rule_json, starts_at, ends_at, stopped_at, replaces, created_by,
       created_at FROM offers ORDER BY id`,
  );
  const shop = (await readSetting(db, "shop")) ?? null;
  return { products, clients, users, shop, offers };
}

/** The revision a till compares with the one it holds. */
export function mirrorRevision(mirror: MirrorSnapshot): Promise<string> {
  return sha256Hex(JSON.stringify(mirror));
}

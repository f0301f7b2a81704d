/** The main till's catalogue, clients, users, shop settings and offers, applied over a linked till's own rows. */
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeSetting } from "../shop/settingsStore";
import { hasPendingOutbox } from "./outboxStore";

export const BALANCE_SYNC_NOTE = "مزامنة مع الجهاز الرئيسي";

export interface MirrorSnapshot {
  products: unknown[];
  clients: unknown[];
  users: unknown[];
  shop: unknown;
  offers?: unknown[] | null;
}

// Each insert reads its rows from a JSON array; an upsert from a SELECT needs its WHERE clause.
const UPSERT_PRODUCTS = `
INSERT INTO products (id, code, name, category, unit, price_minor, cost_minor, qty_milli,
  min_qty_milli, track_stock, extra_json, archived, created_at)
SELECT json_extract(value, '$.id'), json_extract(value, '$.code'), json_extract(value, '$.name'),
  json_extract(value, '$.category'), json_extract(value, '$.unit'),
  json_extract(value, '$.price_minor'), json_extract(value, '$.cost_minor'),
  json_extract(value, '$.qty_milli'), json_extract(value, '$.min_qty_milli'),
  json_extract(value, '$.track_stock'), json_extract(value, '$.extra_json'),
  json_extract(value, '$.archived'), json_extract(value, '$.created_at')
FROM json_each(?) WHERE true
ON CONFLICT(id) DO UPDATE SET code = excluded.code, name = excluded.name,
  category = excluded.category, unit = excluded.unit, price_minor = excluded.price_minor,
  cost_minor = excluded.cost_minor, qty_milli = excluded.qty_milli,
  min_qty_milli = excluded.min_qty_milli, track_stock = excluded.track_stock,
  extra_json = excluded.extra_json, archived = excluded.archived`;

const ARCHIVE_LOCAL_PRODUCTS = `
UPDATE products SET archived = 1
WHERE archived = 0 AND id NOT IN (SELECT json_extract(value, '$.id') FROM json_each(?))`;

const UPSERT_CLIENTS = `
INSERT INTO clients (id, name, phone, extra_json, archived, created_at)
SELECT json_extract(value, '$.id'), json_extract(value, '$.name'), json_extract(value, '$.phone'),
  json_extract(value, '$.extra_json'), json_extract(value, '$.archived'),
  json_extract(value, '$.created_at')
FROM json_each(?) WHERE true
ON CONFLICT(id) DO UPDATE SET name = excluded.name, phone = excluded.phone,
  extra_json = excluded.extra_json, archived = excluded.archived`;

// One row per client whose local balance differs from the main till's, for the difference.
const SETTLE_BALANCES = `
INSERT INTO debt_txns (client_id, type, amount_minor, note, created_by, created_at)
SELECT id, CASE WHEN want > have THEN 'debt' ELSE 'reversal' END, want - have, ?, 'link', ?
FROM (
  SELECT json_extract(m.value, '$.id') AS id,
    COALESCE(json_extract(m.value, '$.balance_minor'), 0) AS want,
    (SELECT COALESCE(SUM(d.amount_minor), 0) FROM debt_txns d
      WHERE d.client_id = json_extract(m.value, '$.id')) AS have
  FROM json_each(?) AS m
)
WHERE want <> have`;

const UPSERT_USERS = `
INSERT INTO users (id, name, role, pin_salt, pin_hash, active, created_at)
SELECT json_extract(value, '$.id'), json_extract(value, '$.name'), json_extract(value, '$.role'),
  json_extract(value, '$.pin_salt'), json_extract(value, '$.pin_hash'),
  json_extract(value, '$.active'), json_extract(value, '$.created_at')
FROM json_each(?) WHERE true
ON CONFLICT(id) DO UPDATE SET name = excluded.name, role = excluded.role,
  pin_salt = excluded.pin_salt, pin_hash = excluded.pin_hash, active = excluded.active`;

const DEACTIVATE_LOCAL_USERS = `
UPDATE users SET active = 0
WHERE active <> 0 AND id NOT IN (SELECT json_extract(value, '$.id') FROM json_each(?))`;

// A known offer only takes a stop; the condition stays in the upsert's WHERE so the offers'
// only-stop trigger never sees (and aborts) any other change.
const UPSERT_OFFERS = `
INSERT INTO offers (id, kind, name, rule_json, starts_at, ends_at, stopped_at, replaces,
  created_by, created_at)
SELECT json_extract(value, '$.id'), json_extract(value, '$.kind'), json_extract(value, '$.name'),
  json_extract(value, '$.rule_json'), json_extract(value, '$.starts_at'),
  json_extract(value, '$.ends_at'), json_extract(value, '$.stopped_at'),
  json_extract(value, '$.replaces'), json_extract(value, '$.created_by'),
  json_extract(value, '$.created_at')
FROM json_each(?) WHERE true
ON CONFLICT(id) DO UPDATE SET stopped_at = excluded.stopped_at
WHERE offers.stopped_at IS NULL AND excluded.stopped_at IS NOT NULL`;

/**
 * Applies the main till's snapshot in one transaction. Nothing is applied (false) when a sale is
 * pending: its stock and debt are not in the snapshot yet and would be undone.
 */
export async function applyMirror(
  db: DbHandle,
  mirror: MirrorSnapshot,
  now: string,
): Promise<boolean> {
  return db.transaction(async () => {
    if (await hasPendingOutbox(db)) return false;
    await db.run(UPSERT_PRODUCTS, [mirror.products]);
    await db.run(ARCHIVE_LOCAL_PRODUCTS, [mirror.products]);
    await db.run(UPSERT_CLIENTS, [mirror.clients]);
    await db.run(SETTLE_BALANCES, [BALANCE_SYNC_NOTE, now, mirror.clients]);
    await db.run(UPSERT_USERS, [mirror.users]);
    await db.run(DEACTIVATE_LOCAL_USERS, [mirror.users]);
    if (mirror.shop !== undefined && mirror.shop !== null) {
      await writeSetting(db, "shop", mirror.shop);
    }
    if (Array.isArray(mirror.offers)) await db.run(UPSERT_OFFERS, [mirror.offers]);
    return true;
  });
}

// What the main till holds of each till's sales. A running count per till, kept in the shop's own
// data, is told on every ping: a restored copy carries the count it had when it was taken, so the
// till sees it fall behind what it was told it had sent and asks which of its sales are missing.
import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";
import type { TillDevice } from "./deviceStore";

const BOOKED_KEY = "till_booked";
/** The most sale ids one question may name. */
export const HELD_IDS_MOST = 2_000;

/** A till's sales its comparison found missing here and that it sends again. */
export interface TillResend {
  device_no: number;
  count: number;
  reported_at: string;
}

/** How many sales this till pushed that were booked here (repeats not counted). */
export async function tillBookedCount(db: DbHandle, deviceId: string): Promise<number> {
  const rows = await db.all<{ booked: unknown }>(
    "SELECT json_extract(value_json, '$.' || ?) AS booked FROM settings WHERE key = ?",
    [deviceId, BOOKED_KEY],
  );
  const booked = Number(rows[0]?.booked ?? 0);
  return Number.isFinite(booked) ? booked : 0;
}

/** One more sale of this till booked here. Device ids are a letter and hex digits. */
export async function countTillBooked(db: DbHandle, deviceId: string): Promise<void> {
  await db.run(
    `INSERT INTO settings (key, value_json) VALUES (?, json_object(?, 1))
     ON CONFLICT(key) DO UPDATE SET value_json = json_set(value_json, '$.' || ?,
       COALESCE(json_extract(value_json, '$.' || ?), 0) + 1)`,
    [BOOKED_KEY, deviceId, deviceId, deviceId],
  );
}

/** The named sale ids that are not among this till's invoices. */
export async function missingSales(db: DbHandle, ids: unknown): Promise<string[]> {
  const named = (Array.isArray(ids) ? ids : [])
    .filter((id): id is string => typeof id === "string" && id !== "")
    .slice(0, HELD_IDS_MOST);
  if (named.length === 0) return [];
  const rows = await db.all<{ id: string }>(
    "SELECT value AS id FROM json_each(?) WHERE value NOT IN (SELECT id FROM invoices)",
    [JSON.stringify(named)],
  );
  return rows.map((row) => row.id);
}

/** Notes, for the owner, how many sales a till sends again because these data lacked them. */
export async function recordResend(
  db: DbHandle,
  till: TillDevice,
  count: number,
  now: string,
): Promise<void> {
  await writeAudit(db, "sync_resend", "lan_device", till.id, "", now, {
    device_no: till.device_no,
    count,
  });
}

/** The latest such notes, newest first. */
export async function tillResends(db: DbHandle, limit = 5): Promise<TillResend[]> {
  // The action stays a literal so the partial boot index audit_log_sync_resends serves the read.
  const rows = await db.all<{ detail_json: unknown; created_at: string }>(
    "SELECT detail_json, created_at FROM audit_log WHERE action = 'sync_resend' ORDER BY id DESC LIMIT ?",
    [limit],
  );
  return rows.map((row) => {
    const detail = parseJsonObject(row.detail_json);
    return {
      device_no: Number(detail.device_no ?? 0),
      count: Number(detail.count ?? 0),
      reported_at: row.created_at,
    };
  });
}

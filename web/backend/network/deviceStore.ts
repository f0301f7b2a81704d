// The rows of `lan_devices`: paired tablets and tills. Rows are never deleted; revoking stamps them.
import { DomainError } from "../../domain/errors";
import type { DbHandle, Row } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { writeAudit } from "../audit/auditLog";
import type { DeviceRole } from "./pairingSlot";

export interface NewDevice {
  id: string;
  name: string;
  role: DeviceRole;
  token_hash: string;
  created_at: string;
  device_no: number | null;
  secret: string | null;
}

export interface ListedDevice {
  id: string;
  name: string;
  role: DeviceRole;
  created_at: string;
  last_seen_at: string | null;
  device_no: number | null;
  queued: number;
  app_version: string | null;
}

export interface TillDevice {
  id: string;
  name: string;
  device_no: number;
  secret: string;
  revoked: boolean;
  last_seen_at: string | null;
  queued: number;
  app_version: string | null;
}

const countOrZero = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/** The device row and its "device_pair" audit row, together or not at all. */
export async function insertPairedDevice(
  db: DbHandle,
  device: NewDevice,
  by: string,
  detail: Record<string, unknown>,
): Promise<void> {
  await db.transaction(async () => {
    await db.run(
      "INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no, secret) VALUES (?, ?, ?, ?, ?, ?, ?)",
      [
        device.id,
        device.name,
        device.role,
        device.token_hash,
        device.created_at,
        device.device_no,
        device.secret,
      ],
    );
    await writeAudit(db, "device_pair", "lan_device", device.id, by, device.created_at, detail);
  });
}

/** The highest till number ever given, revoked tills included; 0 when none. */
export async function highestTillNo(db: DbHandle): Promise<number> {
  const row = await firstRow<{ highest: number | null }>(
    db,
    "SELECT MAX(device_no) AS highest FROM lan_devices WHERE role = 'cashier'",
  );
  return row?.highest ?? 0;
}

/** Whether a till, revoked ones included, holds this number. */
export async function tillNoTaken(db: DbHandle, deviceNo: number): Promise<boolean> {
  const row = await firstRow(
    db,
    "SELECT 1 AS one FROM lan_devices WHERE role = 'cashier' AND device_no = ?",
    [deviceNo],
  );
  return row !== null;
}

/** A paired tablet as a request finds it by its token. */
export interface TabletRow {
  id: string;
  name: string;
  role: DeviceRole;
  created_at: string;
  last_seen_at: string | null;
}

export async function markDeviceSeen(db: DbHandle, id: string, now: string): Promise<void> {
  await db.run("UPDATE lan_devices SET last_seen_at = ? WHERE id = ?", [now, id]);
}

/** A till's row as `lan_devices` holds it. */
export interface TillRow {
  id: string;
  name: string;
  device_no: number;
  secret: string;
  revoked_at: string | null;
  last_seen_at: string | null;
  queued: unknown;
  app_version: string | null;
}

export function tillFromRow(row: TillRow): TillDevice {
  return {
    id: row.id,
    name: row.name,
    device_no: Number(row.device_no),
    secret: String(row.secret ?? ""),
    revoked: row.revoked_at != null,
    last_seen_at: row.last_seen_at ?? null,
    queued: countOrZero(row.queued),
    app_version: row.app_version ?? null,
  };
}

/** Paired devices, tablets and tills together, in the order they were paired. */
export async function listLanDevices(db: DbHandle): Promise<ListedDevice[]> {
  const rows = await db.all<Omit<ListedDevice, "queued"> & { queued: unknown } & Row>(
    `SELECT id AS id, name AS name, role AS role, created_at AS created_at,
       last_seen_at AS last_seen_at, device_no AS device_no, queued AS queued,
       app_version AS app_version
     FROM lan_devices WHERE revoked_at IS NULL ORDER BY created_at, rowid`,
  );
  return rows.map((row) => ({
    id: row.id,
    name: row.name,
    role: row.role,
    created_at: row.created_at,
    last_seen_at: row.last_seen_at ?? null,
    device_no: row.device_no ?? null,
    queued: countOrZero(row.queued),
    app_version: row.app_version ?? null,
  }));
}

export async function revokeLanDevice(
  db: DbHandle,
  id: string,
  userId: string,
  now: string,
): Promise<{ id: string }> {
  return db.transaction(async () => {
    const row = await firstRow<{ name: string }>(
      db,
      "SELECT name AS name FROM lan_devices WHERE id = ? AND revoked_at IS NULL",
      [id],
    );
    if (!row) throw new DomainError("NOT_FOUND", "الجهاز غير مربوط");
    await db.run("UPDATE lan_devices SET revoked_at = ? WHERE id = ?", [now, id]);
    await writeAudit(db, "device_revoke", "lan_device", id, userId, now, { name: row.name });
    return { id };
  });
}

/** What a till last said of itself: its pending sales and its program version. */
export async function storeTillReport(
  db: DbHandle,
  id: string,
  queued: number,
  version: string | null,
): Promise<void> {
  await db.run("UPDATE lan_devices SET queued = ?, app_version = ? WHERE id = ?", [
    queued,
    version,
    id,
  ]);
}

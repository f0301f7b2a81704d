/** Drawer counts: append-only rows, each written with its `drawer_count` audit row. */
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";

export interface NewDrawerCount {
  holder_id: string;
  since: string;
  until: string;
  float_minor: number;
  cash_in_minor: number;
  cash_out_minor: number;
  expected_minor: number;
  counted_minor: number;
  float_left_minor: number;
  note: string | null;
  created_by: string;
  created_at: string;
  device_no: number;
}

export interface DrawerCountRow extends NewDrawerCount {
  [column: string]: unknown;
  id: number;
}

export function lastDrawerCount(db: DbHandle, deviceNo: number): Promise<DrawerCountRow | null> {
  return firstRow<DrawerCountRow>(
    db,
    "SELECT * FROM drawer_counts WHERE device_no = ? ORDER BY id DESC LIMIT 1",
    [deviceNo],
  );
}

/**
 * The id of the count's own audit row, written in the same transaction at the same instant.
 * Rows from before counts named themselves in their audit detail are matched by time and holder.
 */
export async function countAuditId(db: DbHandle, count: DrawerCountRow): Promise<number | null> {
  const row = await firstRow<{ id: number | null }>(
    db,
    `SELECT MAX(id) AS id FROM audit_log
     WHERE created_at = ? AND action = 'drawer_count' AND entity_id = ?
       AND COALESCE(detail_json ->> '$.count_id', ?) = ?`,
    [count.until, count.holder_id, count.id, count.id],
  );
  return row?.id ?? null;
}

export async function insertDrawerCount(db: DbHandle, count: NewDrawerCount): Promise<number> {
  const [row] = await db.all<{ id: number }>(
    `INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor,
       expected_minor, counted_minor, float_left_minor, note, created_by, created_at, device_no)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id`,
    [
      count.holder_id,
      count.since,
      count.until,
      count.float_minor,
      count.cash_in_minor,
      count.cash_out_minor,
      count.expected_minor,
      count.counted_minor,
      count.float_left_minor,
      count.note,
      count.created_by,
      count.created_at,
      count.device_no,
    ],
  );
  return row.id;
}

export interface ListedDrawerCount extends DrawerCountRow {
  holder_name: string | null;
  by_name: string | null;
}

/** Every till's counts, newest first. */
export function listDrawerCounts(db: DbHandle, limit: number): Promise<ListedDrawerCount[]> {
  return db.all<ListedDrawerCount>(
    `SELECT c.*, h.name AS holder_name, b.name AS by_name FROM drawer_counts c
     LEFT JOIN users h ON h.id = c.holder_id LEFT JOIN users b ON b.id = c.created_by
     ORDER BY c.id DESC LIMIT ?`,
    [limit],
  );
}

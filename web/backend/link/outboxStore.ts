/** A linked till's outbox: the sales it posted locally and still has to send to the main till. */
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { plainObject } from "../../domain/json";
import { foldClientInto } from "../clients/clientFold";

export const OUTBOX_ACTION = "completeSaleFast";
/** Bytes of UTF-8 JSON per push: sealed and base64-coded it stays well under the main till's limit. */
export const OUTBOX_BATCH_BYTES = 150_000;
const BATCH_ROWS = 50;
const RECENT_REJECTED = 20;
const REJECTED_TEXT = "رُفض";

/** The cashier of a sale as this till keeps them, sent so a main till that lost them can book it. */
export interface OutboxSeller {
  name: string;
  role: string;
  pin_salt: string;
  pin_hash: string;
  active: number;
  created_at: string;
}

export interface OutboxOp {
  id: string;
  action: string;
  payload: unknown;
  user_id: string;
  created_at: string;
  seller?: OutboxSeller;
}

export interface OutboxResult {
  id: string;
  ok: boolean;
  code?: string;
  message?: string;
  /** The main till's account for the customer the sale brought, when it brought one. */
  client_id?: unknown;
}

export interface OutboxState {
  pending: number;
  rejected: number;
  /** Sales the main till acknowledged. */
  sent: number;
  rejected_list: { id: string; error: string | null; created_at: string }[];
}

type OutboxRow = {
  id: string;
  action: string;
  payload_json: string;
  user_id: string;
  created_at: string;
  seller_json: string | null;
};

const encoder = new TextEncoder();

/** The UTF-8 bytes an operation adds to the pushed JSON (its text and the comma after it). */
export function outboxOpBytes(op: OutboxOp): number {
  return encoder.encode(JSON.stringify(op)).length + 1;
}

/** Queues a sale once: a second call with the same invoice id keeps the first. */
export async function queueOutbox(db: DbHandle, op: OutboxOp): Promise<void> {
  await db.run(
    `INSERT INTO sync_outbox (id, action, payload_json, user_id, created_at)
     VALUES (?, ?, ?, ?, ?) ON CONFLICT(id) DO NOTHING`,
    [op.id, op.action, JSON.stringify(op.payload), op.user_id, op.created_at],
  );
}

/**
 * The oldest pending sales, in order, while their UTF-8 bytes stay within the budget (bytes, not
 * characters: Arabic text takes two bytes a letter); the first is always taken.
 */
export async function nextOutboxBatch(
  db: DbHandle,
  budget: number = OUTBOX_BATCH_BYTES,
): Promise<OutboxOp[]> {
  const rows = await db.all<OutboxRow>(
    `SELECT o.id AS id, o.action AS action, o.payload_json AS payload_json,
       o.user_id AS user_id, o.created_at AS created_at,
       CASE WHEN u.id IS NULL THEN NULL ELSE json_object('name', u.name, 'role', u.role,
         'pin_salt', u.pin_salt, 'pin_hash', u.pin_hash, 'active', u.active,
         'created_at', u.created_at) END AS seller_json
     FROM sync_outbox o LEFT JOIN users u ON u.id = o.user_id
     WHERE o.status = 'pending' ORDER BY o.seq LIMIT ?`,
    [BATCH_ROWS],
  );
  const batch: OutboxOp[] = [];
  let used = 0;
  for (const row of rows) {
    const op: OutboxOp = {
      id: row.id,
      action: row.action,
      payload: JSON.parse(row.payload_json),
      user_id: row.user_id,
      created_at: row.created_at,
      ...(row.seller_json === null ? {} : { seller: JSON.parse(row.seller_json) as OutboxSeller }),
    };
    const bytes = outboxOpBytes(op);
    if (batch.length > 0 && used + bytes > budget) break;
    batch.push(op);
    used += bytes;
  }
  return batch;
}

/**
 * The sale's new customer is kept on the main till under another account (opened there while this
 * till was apart): this till's account of it folds into that one.
 */
async function followBookedClient(db: DbHandle, id: string, booked: string, now: string) {
  const row = await firstRow<{ payload_json: string }>(
    db,
    "SELECT payload_json FROM sync_outbox WHERE id = ?",
    [id],
  );
  const client = plainObject<{ id?: unknown }>(
    plainObject<{ client?: unknown }>(JSON.parse(row?.payload_json ?? "{}")).client,
  );
  if (typeof client.id === "string" && client.id !== booked) {
    await foldClientInto(db, client.id, booked, now);
  }
}

/** Records the main till's answers; a row already answered, or unknown, stays as it is. */
export async function markOutboxResults(
  db: DbHandle,
  results: OutboxResult[],
  now: string,
): Promise<void> {
  await db.transaction(async () => {
    for (const result of results) {
      const status = result.ok ? "sent" : "rejected";
      const error = result.ok ? null : result.message || result.code || REJECTED_TEXT;
      await db.run(
        `UPDATE sync_outbox SET status = ?, error = ?, sent_at = ?
         WHERE id = ? AND status = 'pending'`,
        [status, error, now, result.id],
      );
      if (result.ok && typeof result.client_id === "string" && result.client_id !== "") {
        await followBookedClient(db, result.id, result.client_id, now);
      }
    }
  });
}

export async function outboxState(db: DbHandle): Promise<OutboxState> {
  const counts = await firstRow<{ pending: number; rejected: number; sent: number }>(
    db,
    `SELECT COALESCE(SUM(status = 'pending'), 0) AS pending,
            COALESCE(SUM(status = 'rejected'), 0) AS rejected,
            COALESCE(SUM(status = 'sent'), 0) AS sent FROM sync_outbox`,
  );
  const rejected_list = await db.all<OutboxState["rejected_list"][number]>(
    `SELECT id, error, created_at FROM sync_outbox WHERE status = 'rejected'
     ORDER BY seq DESC LIMIT ?`,
    [RECENT_REJECTED],
  );
  return {
    pending: Number(counts?.pending ?? 0),
    rejected: Number(counts?.rejected ?? 0),
    sent: Number(counts?.sent ?? 0),
    rejected_list,
  };
}

/** Acknowledged sales after a queue position, in order, for asking which the main till lacks. */
export async function sentAfter(
  db: DbHandle,
  seq: number,
  limit: number,
): Promise<{ seq: number; id: string }[]> {
  return db.all<{ seq: number; id: string }>(
    "SELECT seq, id FROM sync_outbox WHERE status = 'sent' AND seq > ? ORDER BY seq LIMIT ?",
    [seq, limit],
  );
}

/**
 * Acknowledged sales the main till no longer holds go back to pending, to be sent again; answers
 * how many did.
 */
export async function sendAgain(db: DbHandle, ids: string[]): Promise<number> {
  if (ids.length === 0) return 0;
  const rows = await db.all<{ id: string }>(
    `UPDATE sync_outbox SET status = 'pending', error = NULL, sent_at = NULL
     WHERE status = 'sent' AND id IN (SELECT value FROM json_each(?)) RETURNING id`,
    [JSON.stringify(ids)],
  );
  return rows.length;
}

/** Whether any sale still waits to be sent. */
export async function hasPendingOutbox(db: DbHandle): Promise<boolean> {
  return (
    (await firstRow(db, "SELECT 1 AS one FROM sync_outbox WHERE status = 'pending' LIMIT 1")) !==
    null
  );
}

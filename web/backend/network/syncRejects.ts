import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";

/** A till's sale the main till refused: the audit detail and when it was reported. */
export interface SyncReject {
  op_id: string;
  code: string;
  message: string;
  device_no: number;
  /** The invoice total in pounds as the till sent it. */
  total: number | null;
  at: string;
  reported_at: string;
}

/** Sales the main till refused from its tills, newest first, with the time each was reported. */
export async function syncRejects(db: DbHandle, limit = 20): Promise<SyncReject[]> {
  // The action stays a literal so the partial boot index audit_log_sync_rejects serves the read.
  const rows = await db.all<{ detail_json: unknown; created_at: string }>(
    "SELECT detail_json, created_at FROM audit_log WHERE action = 'sync_reject' ORDER BY id DESC LIMIT ?",
    [limit],
  );
  // The detail is written by replayPushedOps alone, with these fields.
  return rows.map(
    (row) => ({ ...parseJsonObject(row.detail_json), reported_at: row.created_at }) as SyncReject,
  );
}

/** A cashier the main till came to know from a till's sale (it was restored without them). */
export interface SellerAdded {
  user_id: string;
  name: string;
  device_no: number;
  reported_at: string;
}

/** The latest such cashiers, newest first. */
export async function sellersAdded(db: DbHandle, limit = 5): Promise<SellerAdded[]> {
  // The action stays a literal so the partial boot index audit_log_sync_users serves the read.
  const rows = await db.all<{ entity_id: string; detail_json: unknown; created_at: string }>(
    "SELECT entity_id, detail_json, created_at FROM audit_log WHERE action = 'sync_user' ORDER BY id DESC LIMIT ?",
    [limit],
  );
  return rows.map((row) => {
    const detail = parseJsonObject(row.detail_json);
    return {
      user_id: row.entity_id,
      name: String(detail.name ?? ""),
      device_no: Number(detail.device_no ?? 0),
      reported_at: row.created_at,
    };
  });
}

import { parseJsonObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";

/** Sales the main till refused from its tills, newest first, with the time each was reported. */
export async function syncRejects(db: DbHandle, limit = 20): Promise<Record<string, unknown>[]> {
  // The action stays a literal so the partial boot index audit_log_sync_rejects serves the read.
  const rows = await db.all<{ detail_json: unknown; created_at: string }>(
    "SELECT detail_json, created_at FROM audit_log WHERE action = 'sync_reject' ORDER BY id DESC LIMIT ?",
    [limit],
  );
  return rows.map((row) => ({ ...parseJsonObject(row.detail_json), reported_at: row.created_at }));
}

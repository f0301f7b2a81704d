import type { DbHandle } from "../../storage/dbHandle.types";

/** The one writer of `audit_log`: one row, the detail stored as JSON text. */
export async function writeAudit(
  db: DbHandle,
  action: string,
  entity: string,
  entityId: string,
  userId: string,
  now: string,
  detail: Record<string, unknown>,
): Promise<void> {
  await db.run(
    "INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    [action, entity, entityId, userId, JSON.stringify(detail), now],
  );
}

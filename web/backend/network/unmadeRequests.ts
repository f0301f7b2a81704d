// A linked till's change the main till said was never made. Once said, the word holds: the same
// request reaching the main till later (its last bytes held up on the network) is refused, never
// carried out behind the cashier's back. Kept in the audit log, found by the request's id.
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { writeAudit } from "../audit/auditLog";

export interface UnmadeRequest {
  request_id: string;
  action: string;
  user_id: string;
  device_no: number;
  now: string;
}

export async function recordUnmade(db: DbHandle, request: UnmadeRequest): Promise<void> {
  if (await wasSaidUnmade(db, request.request_id)) return;
  await writeAudit(
    db,
    "link_unmade",
    "link_request",
    request.request_id,
    request.user_id,
    request.now,
    { action: request.action, device_no: request.device_no },
  );
}

// The action stays a literal beside the id so the entity index serves the read.
/** The audit row saying the request with the id bound was never made; no row when it was not said. */
export const SAID_UNMADE_ROW =
  "SELECT 1 AS one FROM audit_log WHERE entity_id = ? AND action = 'link_unmade' LIMIT 1";

export async function wasSaidUnmade(db: DbHandle, requestId: string): Promise<boolean> {
  const rows = await db.all(SAID_UNMADE_ROW, [requestId]);
  return rows.length > 0;
}

export function saidUnmade(): DomainError {
  return new DomainError(
    "SAID_NOT_MADE",
    "وصل هذا الطلب متأخرًا بعد أن قيل لجهاز الكاشير إنه لم يُنفَّذ، فلم يُنفَّذ. أعده من جديد إن لزم",
  );
}

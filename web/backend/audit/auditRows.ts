import { parseJsonObject } from "../../domain/json";
import { roundHalfUp } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";

/** One audit row as the reports page lists it. */
export interface AuditRow {
  id: number;
  action: string;
  entity: string;
  user_name: string;
  target: string;
  amount: number | null;
  reason: string | null;
  created_at: string;
}

type StoredAuditRow = {
  id: number;
  action: string;
  entity: string;
  entity_id: string;
  detail_json: string;
  created_at: string;
  user_name: string | null;
  target_name: string | null;
};

const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 200;
// The first of these the detail holds is the row's amount, in hundredths.
const MINOR_AMOUNT_KEYS = ["new_total_minor", "total_minor", "refund_minor", "amount_minor"];

export function auditLimit(given: unknown): number {
  const n = Math.floor(Number(given));
  if (!Number.isFinite(n) || n === 0) return DEFAULT_LIMIT;
  return Math.min(MAX_LIMIT, Math.max(1, n));
}

function finiteNumber(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function auditAmount(action: string, detail: Record<string, unknown>): number | null {
  for (const key of MINOR_AMOUNT_KEYS) {
    const minor = finiteNumber(detail[key]);
    if (minor !== null) return minor / 100;
  }
  // An expense change keeps the fields as typed, in pounds.
  if (action === "expense_update") {
    const pounds = finiteNumber(Number(detail.amount));
    if (detail.amount != null && pounds !== null) return roundHalfUp(pounds * 100) / 100;
  }
  return null;
}

/** The newest audit rows, with the user's and the subject's names read in the same query. */
export async function readAuditLog(db: DbHandle, limit: unknown): Promise<AuditRow[]> {
  const rows = await db.all<StoredAuditRow>(
    `SELECT a.id, a.action, a.entity, a.entity_id, a.detail_json, a.created_at,
            u.name AS user_name,
            CASE a.entity
              WHEN 'product' THEN p.name
              WHEN 'client' THEN c.name
              WHEN 'expense' THEN e.title
              WHEN 'user' THEN t.name
            END AS target_name
       FROM audit_log a
       LEFT JOIN users u ON u.id = a.user_id
       LEFT JOIN products p ON a.entity = 'product' AND p.id = a.entity_id
       LEFT JOIN clients c ON a.entity = 'client' AND c.id = a.entity_id
       LEFT JOIN expenses e ON a.entity = 'expense' AND e.id = a.entity_id
       LEFT JOIN users t ON a.entity = 'user' AND t.id = a.entity_id
      ORDER BY a.id DESC
      LIMIT ?`,
    [auditLimit(limit)],
  );
  return rows.map((row) => {
    const detail = parseJsonObject(row.detail_json);
    const fallback = row.entity_id === "local" ? "" : (row.entity_id ?? "");
    return {
      id: row.id,
      action: row.action,
      entity: row.entity,
      user_name: row.user_name ?? "",
      target: row.target_name ?? fallback,
      amount: auditAmount(row.action, detail),
      reason: typeof detail.reason === "string" ? detail.reason : null,
      created_at: row.created_at,
    };
  });
}

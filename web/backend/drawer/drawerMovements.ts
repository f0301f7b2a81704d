/**
 * The cash that went in and out of one till's drawer, read back from the audit rows of sales,
 * voids, returns, amendments and hand-entered debt payments.
 */
import { deviceNoOf } from "../../domain/counters";
import { parseJsonObject } from "../../domain/json";
import { readNumber } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";

export type MovementKind = "sale" | "amend" | "refund" | "debt_payment";

export interface DrawerMovement {
  user_id: string;
  kind: MovementKind;
  /** Cash in positive, cash out negative. */
  amount_minor: number;
  at: string;
  ref: string;
}

/**
 * Where a stretch starts: after the audit row of the till's last count, so that a row written
 * later with an earlier time (a linked till's replayed sale) still counts once; or after a time,
 * for a till never counted.
 */
export type StretchStart = { after_audit_id: number } | { after_time: string };

interface AuditMovementRow {
  [column: string]: unknown;
  action: string;
  entity_id: string;
  user_id: string;
  detail_json: string;
  created_at: string;
  payment: string | null;
}

const MOVEMENT_COLUMNS = `SELECT a.action, a.entity_id, a.user_id, a.detail_json, a.created_at, i.payment
  FROM audit_log a LEFT JOIN invoices i ON a.entity = 'invoice' AND i.id = a.entity_id
  WHERE a.action IN ('sale', 'void', 'return', 'amend', 'payment')`;

function readRows(db: DbHandle, start: StretchStart): Promise<AuditMovementRow[]> {
  if ("after_audit_id" in start)
    return db.all<AuditMovementRow>(`${MOVEMENT_COLUMNS} AND a.id > ? ORDER BY a.id`, [
      start.after_audit_id,
    ]);
  return db.all<AuditMovementRow>(`${MOVEMENT_COLUMNS} AND a.created_at > ? ORDER BY a.id`, [
    start.after_time,
  ]);
}

function rowDevice(row: AuditMovementRow, detail: Record<string, unknown>): number {
  if (detail.device_no !== undefined && detail.device_no !== null)
    return readNumber(detail.device_no);
  return row.action === "sale" ? deviceNoOf(readNumber(detail.number)) : 0;
}

function movementOf(
  row: AuditMovementRow,
  detail: Record<string, unknown>,
  revisions: ReadonlySet<string>,
): Pick<DrawerMovement, "kind" | "amount_minor"> | null {
  if (row.action === "payment")
    return { kind: "debt_payment", amount_minor: readNumber(detail.amount_minor) };
  const payment = row.action === "sale" ? (detail.payment ?? row.payment) : row.payment;
  if (payment !== "cash") return null;
  switch (row.action) {
    case "sale":
      return revisions.has(row.entity_id)
        ? null
        : { kind: "sale", amount_minor: readNumber(detail.total_minor) };
    case "amend":
      return {
        kind: "amend",
        amount_minor: readNumber(detail.new_total_minor) - readNumber(detail.old_total_minor),
      };
    case "return":
      return { kind: "refund", amount_minor: -readNumber(detail.refund_minor) };
    case "void":
      return { kind: "refund", amount_minor: -readNumber(detail.total_minor) };
    default:
      return null;
  }
}

export async function drawerMovements(
  db: DbHandle,
  start: StretchStart,
  deviceNo: number,
): Promise<DrawerMovement[]> {
  const rows = (await readRows(db, start)).map((row) => ({
    row,
    detail: parseJsonObject(row.detail_json),
  }));
  // A revision's sale row is the amendment's; the amend row carries its difference.
  const revisions = new Set(
    rows
      .filter(({ row }) => row.action === "amend")
      .map(({ detail }) => String(detail.new_id ?? "")),
  );
  const movements: DrawerMovement[] = [];
  for (const { row, detail } of rows) {
    if (rowDevice(row, detail) !== deviceNo) continue;
    const movement = movementOf(row, detail, revisions);
    if (!movement || movement.amount_minor === 0) continue;
    movements.push({ ...movement, user_id: row.user_id, at: row.created_at, ref: row.entity_id });
  }
  return movements;
}

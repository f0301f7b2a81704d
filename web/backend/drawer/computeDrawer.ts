/** What should be in a till's drawer now: the float left at its last count and the cash since. */
import { businessDayStart } from "../../domain/dates";
import type { DbHandle } from "../../storage/dbHandle.types";
import { readDayStartMinute } from "../shop/readShopSettings";
import { countAuditId, lastDrawerCount, type DrawerCountRow } from "./drawerCountStore";
import { drawerMovements, type DrawerMovement, type StretchStart } from "./drawerMovements";

export interface DrawerUserFigures {
  user_id: string;
  name: string;
  sales_minor: number;
  debt_payments_minor: number;
  amends_minor: number;
  refunds_minor: number;
  net_minor: number;
}

export interface DrawerState {
  since: string;
  since_kind: "count" | "today";
  float_minor: number;
  cash_in_minor: number;
  cash_out_minor: number;
  expected_minor: number;
  by_user: DrawerUserFigures[];
  last_count: DrawerCountRow | null;
}

const KIND_FIELDS = {
  sale: "sales_minor",
  debt_payment: "debt_payments_minor",
  amend: "amends_minor",
  refund: "refunds_minor",
} as const;

async function byUser(db: DbHandle, movements: DrawerMovement[]): Promise<DrawerUserFigures[]> {
  const ids = [...new Set(movements.map((movement) => movement.user_id))];
  const names = new Map(
    (
      await db.all<{ id: string; name: string }>(
        "SELECT id, name FROM users WHERE id IN (SELECT value FROM json_each(?))",
        [JSON.stringify(ids)],
      )
    ).map((user) => [user.id, user.name]),
  );
  const rows = new Map<string, DrawerUserFigures>();
  for (const movement of movements) {
    let row = rows.get(movement.user_id);
    if (!row) {
      row = {
        user_id: movement.user_id,
        name: names.get(movement.user_id) ?? "—",
        sales_minor: 0,
        debt_payments_minor: 0,
        amends_minor: 0,
        refunds_minor: 0,
        net_minor: 0,
      };
      rows.set(movement.user_id, row);
    }
    row[KIND_FIELDS[movement.kind]] += movement.amount_minor;
    row.net_minor += movement.amount_minor;
  }
  return [...rows.values()].sort((a, b) => b.net_minor - a.net_minor);
}

export async function computeDrawer(db: DbHandle, now: string, deviceNo = 0): Promise<DrawerState> {
  const last = await lastDrawerCount(db, deviceNo);
  const since = last ? last.until : businessDayStart(now, await readDayStartMinute(db));
  const auditId = last ? await countAuditId(db, last) : null;
  const start: StretchStart =
    auditId !== null ? { after_audit_id: auditId } : { after_time: since };
  const movements = await drawerMovements(db, start, deviceNo);
  let cashIn = 0;
  let cashOut = 0;
  for (const movement of movements) {
    if (movement.amount_minor > 0) cashIn += movement.amount_minor;
    else cashOut -= movement.amount_minor;
  }
  const float = last ? last.float_left_minor : 0;
  return {
    since,
    since_kind: last ? "count" : "today",
    float_minor: float,
    cash_in_minor: cashIn,
    cash_out_minor: cashOut,
    expected_minor: float + cashIn - cashOut,
    by_user: await byUser(db, movements),
    last_count: last,
  };
}

import { DomainError } from "../../domain/errors";
import { fromMinor, toMinor } from "../../domain/money";
import { defineActions } from "../actions/actionContext";
import { computeDrawer } from "./computeDrawer";
import { lastDrawerCount, listDrawerCounts } from "./drawerCountStore";
import { recordDrawerCount } from "./recordDrawerCount";

/** 0 for the main till; a linked till's number as given. */
function deviceOf(value: unknown): number {
  const number = Number(value);
  return Number.isSafeInteger(number) && number > 0 ? number : 0;
}

function countLimit(value: unknown): number {
  const limit = Math.floor(Number(value));
  if (!Number.isFinite(limit) || limit === 0) return 20;
  return Math.min(200, Math.max(1, limit));
}

const amountOf = (value: unknown, message: string) =>
  toMinor(value, () => new DomainError("INVALID_AMOUNT", message));

export const drawerActions = defineActions({
  async getDrawer(payload: { device_no?: unknown }, { db, now }) {
    const deviceNo = deviceOf(payload.device_no);
    const state = await computeDrawer(db, now, deviceNo);
    const devices = await db.all<{ device_no: number; name: string }>(
      `SELECT device_no AS device_no, name AS name FROM lan_devices
       WHERE role = 'cashier' AND revoked_at IS NULL ORDER BY device_no`,
    );
    const users = await db.all<{ id: string; name: string; role: string }>(
      `SELECT id, name, role FROM users WHERE active = 1
       ORDER BY role = 'owner' DESC, name`,
    );
    return {
      devices,
      since: state.since,
      since_kind: state.since_kind,
      float: fromMinor(state.float_minor),
      cash_in: fromMinor(state.cash_in_minor),
      cash_out: fromMinor(state.cash_out_minor),
      expected: fromMinor(state.expected_minor),
      by_user: state.by_user.map((row) => ({
        user_id: row.user_id,
        name: row.name,
        sales: fromMinor(row.sales_minor),
        debt_payments: fromMinor(row.debt_payments_minor),
        amends: fromMinor(row.amends_minor),
        refunds: fromMinor(row.refunds_minor),
        net: fromMinor(row.net_minor),
      })),
      last_float_left: fromMinor((await lastDrawerCount(db, deviceNo))?.float_left_minor ?? 0),
      users,
    };
  },

  async countDrawer(
    payload: {
      counted?: unknown;
      float_left?: unknown;
      holder_id?: unknown;
      note?: unknown;
      device_no?: unknown;
    },
    { db, now, ctx },
  ) {
    const counted = await recordDrawerCount(db, {
      counted_minor: amountOf(payload.counted, "اكتب ما عددته في الصندوق"),
      float_left_minor: amountOf(payload.float_left, "الفكّة المتروكة غير صحيحة"),
      holder_id:
        payload.holder_id === undefined || payload.holder_id === null
          ? ""
          : String(payload.holder_id),
      note: payload.note,
      user_id: ctx.user_id,
      now,
      device_no: deviceOf(payload.device_no),
    });
    return {
      expected: fromMinor(counted.expected_minor),
      counted: fromMinor(counted.counted_minor),
      difference: fromMinor(counted.difference_minor),
      float_left: fromMinor(counted.float_left_minor),
      holder_name: counted.holder_name,
    };
  },

  async getDrawerCounts(payload: { limit?: unknown }, { db }) {
    const rows = await listDrawerCounts(db, countLimit(payload.limit));
    return rows.map((row) => ({
      id: row.id,
      device_no: row.device_no,
      holder_name: row.holder_name ?? "—",
      by_name: row.by_name ?? "—",
      since: row.since,
      until: row.until,
      float: fromMinor(row.float_minor),
      cash_in: fromMinor(row.cash_in_minor),
      cash_out: fromMinor(row.cash_out_minor),
      expected: fromMinor(row.expected_minor),
      counted: fromMinor(row.counted_minor),
      difference: fromMinor(row.counted_minor - row.expected_minor),
      float_left: fromMinor(row.float_left_minor),
      taken: fromMinor(row.counted_minor - row.float_left_minor),
      note: row.note ?? "",
    }));
  },
});

export type DrawerAnswer = Awaited<ReturnType<(typeof drawerActions)["getDrawer"]>>;
export type DrawerCountRecord = Awaited<
  ReturnType<(typeof drawerActions)["getDrawerCounts"]>
>[number];

import { cancelOpenTableOrder } from "./cancelTableOrder";
import { sendTableRound } from "./sendTableRound";
import { openTableOrders } from "./tableOrderRecords";
import { defineActions } from "../actions/actionContext";

export const tableActions = defineActions({
  async getTableOrders(_payload: Record<string, never>, { db }) {
    return openTableOrders(db);
  },

  async cancelTableOrder(payload: { id?: unknown; version?: unknown }, { db, now, ctx }) {
    const id = payload.id == null ? "" : String(payload.id);
    return cancelOpenTableOrder(db, id, payload.version, ctx.user_id, now);
  },

  async sendTableOrder(
    payload: { table_no?: unknown; lines?: unknown; request_id?: unknown },
    { db, now, ctx },
  ) {
    return sendTableRound(db, {
      table_no: payload.table_no,
      lines: payload.lines,
      request_id: payload.request_id,
      user_id: ctx.user_id,
      now,
    });
  },
});

import {
  discardHeldCart,
  holdCart,
  listHeldCarts,
  resumeHeldCart,
  type HoldRequest,
} from "./heldCartStore";
import { defineActions } from "../actions/actionContext";

const idOf = (payload: { id?: unknown }): string => (payload.id == null ? "" : String(payload.id));

export const heldCartActions = defineActions({
  async getHeldCarts(_payload: Record<string, never>, { db }) {
    return listHeldCarts(db);
  },

  async holdCart(payload: HoldRequest, { db, now, ctx }) {
    return holdCart(db, payload, ctx.user_id, now);
  },

  async resumeHeldCart(payload: { id?: unknown; request_id?: unknown }, { db, now, ctx }) {
    const requestId = payload.request_id == null ? "" : String(payload.request_id);
    return resumeHeldCart(db, idOf(payload), requestId, ctx.user_id, now);
  },

  async deleteHeldCart(payload: { id?: unknown }, { db, now, ctx }) {
    return discardHeldCart(db, idOf(payload), ctx.user_id, now);
  },
});

import { completeSale } from "./completeSale";
import type { SalePayload } from "./salePayload";
import { defineActions } from "../actions/actionContext";

export const saleActions = defineActions({
  async completeSaleFast(payload: SalePayload, { db, now, ctx }) {
    return completeSale(db, payload, ctx, now);
  },
});

import { completeSale } from "../sales/completeSale";
import type { SalePayload } from "../sales/salePayload";
import { defineActions } from "./actionContext";

export const saleActions = defineActions({
  async completeSaleFast(payload: SalePayload, { db, now, ctx }) {
    return completeSale(db, payload, ctx, now);
  },
});

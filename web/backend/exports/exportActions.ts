import { defineActions } from "../actions/actionContext";
import { exportedInvoices } from "./invoiceExport";

export const exportActions = defineActions({
  async exportInvoices(payload: { from_day?: unknown; to_day?: unknown }, { db }) {
    return exportedInvoices(db, payload.from_day, payload.to_day);
  },
});

import { defineActions } from "../actions/actionContext";
import { readAuditLog } from "./auditRows";

export const auditActions = defineActions({
  async getAuditLog(payload: { limit?: unknown }, { db }) {
    return readAuditLog(db, payload?.limit);
  },
});

import { listKitchenTickets, setTicketStatus } from "./kitchenBoard";
import { kitchenTicketChanges } from "./kitchenChanges";
import { defineOperations } from "../operations/operationEnv";

export const kitchenOperations = defineOperations({
  async "kitchen.list"(_payload: Record<string, never>, env) {
    return listKitchenTickets(env.db, new Date(env.now()).toISOString());
  },

  // The kitchen window's list: what changed since the mark of the last list it was sent.
  async "kitchen.changes"(payload: { since?: unknown }, env) {
    return kitchenTicketChanges(env.db, new Date(env.now()).toISOString(), payload.since ?? "");
  },

  // The kitchen only ever moves a ticket between waiting and ready; any other word means ready.
  async "kitchen.setStatus"(payload: { key?: unknown; status?: unknown }, env) {
    const key = payload.key == null ? "" : String(payload.key);
    const status = payload.status === "new" ? "new" : "ready";
    return setTicketStatus(env.db, key, status, new Date(env.now()).toISOString());
  },
});

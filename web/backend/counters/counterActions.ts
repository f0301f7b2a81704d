import { defineActions } from "../actions/actionContext";
import { incInvCounter } from "./counterStore";

export const counterActions = defineActions({
  async incInvCounter(_payload: Record<string, never>, { db }) {
    return db.transaction(() => incInvCounter(db));
  },
});

import type { ActionName, ActionPayload } from "./actionTable";
import { defineOperations } from "../operations/operationEnv";
import { routeTillAction } from "../link/tillRouting";

export interface DbOperationPayload<K extends ActionName = ActionName> {
  action: K;
  payload?: ActionPayload<K>;
}

export const dbOperation = defineOperations({
  async db(payload: DbOperationPayload, env) {
    const action = payload.action == null ? "" : String(payload.action);
    if (env.isLinkedTill()) return routeTillAction(env, action, payload.payload);
    return env.session.db(action, payload.payload);
  },
});

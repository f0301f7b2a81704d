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
    const user = env.session.user;
    // A sale the disk fails to write is kept, so a crash cannot make its cashier ring it twice.
    if (action === "completeSaleFast" && user)
      return env.unsureSales.post(user.id, payload.payload, () =>
        env.session.db(action, payload.payload),
      );
    return env.session.db(action, payload.payload);
  },
});

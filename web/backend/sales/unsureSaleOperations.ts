import { requireSignedIn } from "../session/guards";
import { defineOperations } from "../operations/operationEnv";

export const unsureSaleOperations = defineOperations({
  /**
   * The signed-in user's sales the disk failed to write, each looked up in the books: the sales
   * screen asks it first when it opens, so a cashier hears whether such a sale is stored before
   * anything else, also after a crash and a restart.
   */
  async "sales.unsure"(_payload: Record<string, never>, env) {
    const user = requireSignedIn(env.session);
    return env.unsureSales.takeFor(env.db, user.id);
  },
});

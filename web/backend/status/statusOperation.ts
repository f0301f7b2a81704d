import { SCHEMA_VERSION } from "../../storage/migrate";
import { defineOperations } from "../operations/operationEnv";

export const statusOperation = defineOperations({
  async status(_payload: Record<string, never>, env) {
    return {
      schema_version: SCHEMA_VERSION,
      db_path: env.paths.db,
      app_version: env.platform.appVersion,
    };
  },
});

import { defineOperations } from "../operations/operationEnv";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";
import { requireSignedIn } from "../session/guards";
import { saveRequestOf, type SavePayload } from "./saveRequest";

export const fileOperations = defineOperations({
  async "files.save"(payload: SavePayload, env) {
    requireSignedIn(env.session);
    const request = saveRequestOf(payload);
    // The save dialog may stay open for minutes; sales go on meanwhile, the file touches no table.
    return new QueuedJob(runAtOnce, async () => {
      const path = await env.platform.saveFile(request);
      return path === null ? { cancelled: true as const } : { path };
    });
  },
});

import { DomainError } from "../../domain/errors";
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
      const path = await env.platform.saveFile(request).catch((error: unknown) => {
        // The host answers a failed write (rights, a full disk) in its own words.
        throw typeof error === "string" ? new DomainError("SAVE_FAILED", error) : error;
      });
      return path === null ? { cancelled: true as const } : { path };
    });
  },
});

import { DomainError } from "../../domain/errors";
import { countedText, OPERATIONS, SALES } from "../../domain/countedNoun";
import { defineOperations } from "../operations/operationEnv";
import { QueuedJob } from "../queues/queuedJob";
import { runAtOnce } from "../queues/serialQueue";
import { requireOwner } from "../session/guards";
import { setLinkedDatabaseAside } from "./forgetLink";
import { outboxState } from "./outboxStore";

export type JoinPayload = { address: string; code: string; name?: string };

export const linkOperations = defineOperations({
  /** Before setup anyone may join; on a linked till the owner may link again. */
  async "link.join"(payload: JoinPayload, env) {
    if (env.link.active) requireOwner(env.session);
    else if ((await env.session.status()).setup_done) {
      throw new DomainError("HAS_DATA", "هذا الجهاز فيه محل قائم. الربط لجهاز جديد لم يُعدّ بعد");
    }
    return new QueuedJob(runAtOnce, () => env.link.join(payload));
  },

  async "link.status"(_payload: Record<string, never>, env) {
    return env.link.status();
  },

  // The round waits outside the main queue; the status is read on it afterwards.
  async "link.sync"(_payload: Record<string, never>, env) {
    return new QueuedJob(runAtOnce, async () => {
      await env.link.tick();
      return env.queues.mainQueue(() => env.link.status());
    });
  },

  /** The outcome of a change whose answer was lost has been seen: it leaves the status. */
  async "link.dismissOutcome"(payload: { request_id: string }, env) {
    await env.link.dismissOutcome(String(payload.request_id ?? ""));
    return env.link.status();
  },

  async "link.setAddress"(payload: { address: string }, env) {
    requireOwner(env.session);
    await env.link.setAddress(String(payload.address ?? ""));
    return env.link.status();
  },

  async "link.forget"(payload: { force?: boolean }, env) {
    requireOwner(env.session);
    if (!env.link.active) return { forgotten: false as const };
    const { pending } = await outboxState(env.db);
    const waiting = env.link.state?.outcomes?.length ?? 0;
    if (payload.force !== true) {
      if (pending > 0) {
        throw new DomainError(
          "QUEUE_NOT_EMPTY",
          `بقيت ${countedText(pending, SALES)} لم تصل إلى الجهاز الرئيسي`,
        );
      }
      // Their words live only in the link: forgetting it leaves the cashier without them.
      if (waiting > 0) {
        throw new DomainError(
          "OUTCOMES_WAITING",
          `في شريط الاتصال ما انقطع جوابه من الجهاز الرئيسي (${countedText(waiting, OPERATIONS)})، وفك الربط يمحوه. اقرأه في شاشة البيع، أو أعد المحاولة لفك الربط رغم ذلك`,
        );
      }
    }
    return { forgotten: true as const, kept: await setLinkedDatabaseAside(env) };
  },
});

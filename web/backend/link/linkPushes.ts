/** The outbox sent to the main till in batches, each answer recorded as it comes. */
import { BodyTooLarge } from "./linkRequest";
import type { LinkConnection } from "./linkConnection";
import {
  markOutboxResults,
  nextOutboxBatch,
  OUTBOX_BATCH_BYTES,
  type OutboxResult,
} from "./outboxStore";
import { logUnexpected, SALE_TOO_LARGE, TIMEOUTS, type LinkClientDeps } from "./linkSettings";

export function createLinkPushes(deps: LinkClientDeps, link: LinkConnection) {
  // A batch over the main till's body limit is halved; a single sale that never fits is rejected
  // with a reason rather than blocking the outbox for good.
  async function push(): Promise<void> {
    const linked = link.state;
    let most = Infinity;
    for (;;) {
      let ops = await deps.mainQueue(() => nextOutboxBatch(deps.db(), OUTBOX_BATCH_BYTES));
      if (ops.length === 0) return;
      ops = ops.slice(0, most);
      let results: OutboxResult[] | null = null;
      while (results === null) {
        try {
          const answer = await link.request({ op: "push", ops }, TIMEOUTS.push);
          if (!Array.isArray(answer.results)) return;
          results = answer.results as OutboxResult[];
        } catch (error) {
          if (!(error instanceof BodyTooLarge)) throw error;
          if (ops.length === 1) {
            results = [{ id: ops[0].id, ok: false, code: "TOO_LARGE", message: SALE_TOO_LARGE }];
          } else {
            most = Math.ceil(ops.length / 2);
            ops = ops.slice(0, most);
          }
        }
      }
      const answered = results;
      if (link.state !== linked) return;
      await deps.mainQueue(() =>
        markOutboxResults(deps.db(), answered, new Date(deps.now()).toISOString()),
      );
      deps.changed();
      // The main till stopped part-way (a fault on its side): the rest waits for a later tick.
      const ids = new Set(answered.map((result) => result.id));
      if (ops.some((op) => !ids.has(op.id))) return;
    }
  }

  /** Sends the outbox now when the main till is reachable; the sale does not wait for it. */
  function kick(): void {
    if (!link.state || !link.online) return;
    deps.toMainQueue(push).catch(logUnexpected);
  }

  return { push, kick };
}

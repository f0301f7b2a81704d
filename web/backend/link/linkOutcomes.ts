/**
 * Changes whose answer was lost on the way back: noted before they are sent, asked about on the
 * next rounds, and shown to the user until seen.
 */
import { isDomainError } from "../../domain/errors";
import { isPlainObject } from "../../domain/json";
import { LinkRevoked } from "./linkRequest";
import type { LinkConnection } from "./linkConnection";
import type { AwaitedOutcome, OutcomeResult } from "./linkStatus";
import { TIMEOUTS, type LinkClientDeps } from "./linkSettings";

export function createLinkOutcomes(deps: LinkClientDeps, link: LinkConnection) {
  /** Changes out to the main till right now, by request id. */
  const sending = new Set<string>();

  // The lost requests went out before this one, so the main till has carried them out by now if
  // it ever will; one still on its way is refused there once the main till has said "never made".
  async function resolveOutcomes(): Promise<void> {
    for (const awaited of link.state?.outcomes ?? []) {
      if (awaited.result || sending.has(awaited.request_id)) continue;
      let result: OutcomeResult;
      try {
        const found = await link.request(
          {
            op: "outcome",
            action: awaited.action,
            request_id: awaited.request_id,
            user_id: awaited.user_id ?? "",
            ...(awaited.invoice_id ? { invoice_id: awaited.invoice_id } : {}),
            ...(awaited.table_order_id ? { table_order_id: awaited.table_order_id } : {}),
          },
          TIMEOUTS.read,
        );
        result =
          found.found === true
            ? { done: true, data: found.data }
            : { done: false, ...(isPlainObject(found.held) ? { held: found.held } : {}) };
      } catch (error) {
        // A main till that refuses the question (one too old to know it answers UNKNOWN_OP) will
        // not tell later either: the cashier is sent to look there.
        if (!isDomainError(error) || error instanceof LinkRevoked) throw error;
        result = { done: false, cannot_tell: true };
      }
      awaited.result = result;
      await link.save();
      deps.changed();
    }
  }

  /**
   * Notes a change before it is sent, so a till stopped while it is out asks about it when it
   * starts again. While it is out the status leaves it aside.
   */
  async function beforeSending(awaited: AwaitedOutcome): Promise<void> {
    const state = link.state;
    if (!state) return;
    sending.add(awaited.request_id);
    const others = (state.outcomes ?? []).filter(
      (noted) => noted.request_id !== awaited.request_id,
    );
    state.outcomes = [...others, awaited];
    await link.save();
  }

  /** The main till answered, or the change never left: there is nothing to ask about. */
  async function sendingSettled(requestId: string): Promise<void> {
    sending.delete(requestId);
    const state = link.state;
    if (!state?.outcomes?.some((noted) => noted.request_id === requestId)) return;
    state.outcomes = state.outcomes.filter((noted) => noted.request_id !== requestId);
    await link.save();
  }

  /** Sent, answer lost: the next rounds ask the main till what became of it. */
  function answerLost(requestId: string): void {
    sending.delete(requestId);
    deps.changed();
  }

  /** The user has seen the outcome: it leaves the status. One still waiting stays. */
  async function dismissOutcome(requestId: string): Promise<void> {
    const state = link.state;
    if (!state?.outcomes) return;
    state.outcomes = state.outcomes.filter(
      (awaited) => awaited.request_id !== requestId || !awaited.result,
    );
    await link.save();
    deps.changed();
  }

  /** The noted changes the status shows: those not out right now. */
  const shown = (): AwaitedOutcome[] =>
    (link.state?.outcomes ?? []).filter((noted) => !sending.has(noted.request_id));

  return { resolveOutcomes, beforeSending, sendingSettled, answerLost, dismissOutcome, shown };
}

/**
 * Sales the main till acknowledged and no longer holds (it went back to a backup, or this till
 * was paired anew) are sent again. Each ping tells the main till's count of this till's sales;
 * while it grows as the acknowledged ones here do, nothing is asked. Otherwise this till names its
 * acknowledged sales in parts, the main till answers those it lacks, and they go back to pending:
 * the push that follows sends each once, and a sale the main till holds is never sent again.
 */
import type { LinkConnection } from "./linkConnection";
import { TIMEOUTS, type LinkClientDeps } from "./linkSettings";
import { sendAgain, sentAfter } from "./outboxStore";

/** Sale ids named in one question; the main till takes at most this many. */
export const HELD_PART = 2_000;

export function createLinkResends(deps: LinkClientDeps, link: LinkConnection) {
  function agrees(): boolean {
    const state = link.state;
    const counts = link.counts;
    if (!state || !counts) return true;
    const mark = state.held;
    return (
      mark !== undefined &&
      mark.device_id === state.device_id &&
      counts.main - mark.main === counts.till - mark.till
    );
  }

  async function compare(counts: { main: number; till: number }): Promise<void> {
    const state = link.state;
    if (!state) return;
    let after = 0;
    let again = 0;
    for (;;) {
      const part = await deps.mainQueue(() => sentAfter(deps.db(), after, HELD_PART));
      const last = part.length < HELD_PART;
      const ids = part.map((row) => row.id);
      const answer = await link.request({ op: "held", ids, last, before: again }, TIMEOUTS.held);
      if (link.state !== state) return;
      const named = new Set(ids);
      const missing = (Array.isArray(answer.missing) ? answer.missing : []).filter(
        (id): id is string => typeof id === "string" && named.has(id),
      );
      again += await deps.mainQueue(() => sendAgain(deps.db(), missing));
      if (last) break;
      after = part[part.length - 1].seq;
    }
    // The ones going again are counted when they are acknowledged again, here and there alike.
    state.held = { device_id: state.device_id, main: counts.main, till: counts.till - again };
    if (again > 0) state.resent = { count: again, at: deps.now() };
    await link.save();
    if (again > 0) deps.changed();
  }

  /** After the ping: compares when the counts went apart, before the push sends anything. */
  async function check(): Promise<void> {
    const counts = link.counts;
    if (counts === null || agrees()) return;
    await compare(counts);
  }

  return { check };
}

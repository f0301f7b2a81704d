/** The main till's copy pulled and applied, once the outbox is empty and a pull is due. */
import type { LinkConnection } from "./linkConnection";
import { applyMirror, type MirrorSnapshot } from "./mirrorStore";
import { outboxState } from "./outboxStore";
import { LINK_PULL_MS, TIMEOUTS, type LinkClientDeps } from "./linkSettings";

export function createLinkPulls(deps: LinkClientDeps, link: LinkConnection) {
  let lastPull = 0;

  async function pull(): Promise<void> {
    const { pending } = await deps.mainQueue(() => outboxState(deps.db()));
    const linked = link.state;
    if (pending > 0 || !linked) return;
    const answer = await link.request({ op: "pull", have: linked.rev || "" }, TIMEOUTS.pull);
    lastPull = deps.now();
    if (answer.same === true) return;
    const mirror = answer.mirror as MirrorSnapshot;
    // A link forgotten meanwhile has a fresh database that must stay empty.
    const applied = await deps.mainQueue(
      async () =>
        link.state === linked && applyMirror(deps.db(), mirror, new Date(deps.now()).toISOString()),
    );
    // A sale posted while the pull was under way: the next due tick pulls again.
    if (!applied) {
      lastPull = 0;
      return;
    }
    linked.rev = typeof answer.rev === "string" ? answer.rev : "";
    await link.save();
    deps.changed();
  }

  return {
    pull,
    due: () => deps.now() - lastPull >= LINK_PULL_MS,
    /** A new or cleared link pulls at its first chance. */
    forget(): void {
      lastPull = 0;
    },
  };
}

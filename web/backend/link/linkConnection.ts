/**
 * The link's state and its contact with the main till: the boxed request that turns every answer
 * or failure into the online flag and problem text, the ping, and saving the state.
 */
import { isDomainError } from "../../domain/errors";
import { outboxState } from "./outboxStore";
import { boxedRequest, ClockApart, LinkRevoked, MainUnreachable } from "./linkRequest";
import { createLinkClock } from "./linkClock";
import {
  LINK_PROTOCOL,
  SAVE_EVERY_MS,
  TIMEOUTS,
  type LinkClientDeps,
  type LinkState,
} from "./linkSettings";

export function createLinkConnection(deps: LinkClientDeps) {
  const clock = createLinkClock(deps.now);
  let lastSave = 0;

  const link = {
    clock,
    state: null as LinkState | null,
    online: false,
    problem: "",
    otherProtocol: false,
    offlineSince: 0,
    /** The last ping's counts: what the main till holds of this till's sales, what it was told. */
    counts: null as { main: number; till: number } | null,

    async save(): Promise<void> {
      lastSave = deps.now();
      await deps.save(link.state && { ...link.state });
    },

    /** A new link, or none: out of touch until its first contact. */
    replace(state: LinkState | null): void {
      link.state = state;
      link.online = false;
      link.problem = "";
      link.offlineSince = 0;
    },

    goOnline(): void {
      const was = link.online;
      link.online = true;
      link.problem = "";
      link.offlineSince = 0;
      if (link.state) link.state.last_contact = deps.now();
      if (!was) deps.changed();
    },

    goOffline(text = ""): void {
      const was = link.online;
      link.online = false;
      link.problem = text;
      if (!link.offlineSince) link.offlineSince = deps.now();
      if (was) deps.changed();
    },

    async request(message: Record<string, unknown>, timeoutMs: number) {
      const linked = link.state;
      if (!linked) throw new MainUnreachable();
      const send = () => boxedRequest(deps.lanFetch, linked, message, timeoutMs, clock.mainNow());
      try {
        const answer = await send().catch((error: unknown) => {
          if (!(error instanceof ClockApart)) throw error;
          // Not run there: sealed again by the main till's clock it sent.
          clock.learn(error.mainNow);
          return send();
        });
        // A link forgotten meanwhile: the answer belongs to nothing any more.
        if (link.state !== linked) throw new MainUnreachable();
        if (linked.revoked) {
          linked.revoked = false;
          await link.save();
        }
        link.goOnline();
        return answer;
      } catch (error) {
        if (link.state !== linked) throw error;
        if (error instanceof LinkRevoked) {
          linked.revoked = true;
          await link.save();
          link.goOffline(error.message);
        } else if (error instanceof MainUnreachable) {
          link.goOffline(error.problem);
        } else if (isDomainError(error)) {
          link.goOnline();
        }
        throw error;
      }
    },

    async ping(): Promise<void> {
      const { pending, sent } = await deps.mainQueue(() => outboxState(deps.db()));
      link.counts = null;
      const answer = await link.request(
        { op: "ping", queued: pending, version: await deps.appVersion(), protocol: LINK_PROTOCOL },
        TIMEOUTS.ping,
      );
      link.otherProtocol = answer.protocol !== LINK_PROTOCOL;
      if (typeof answer.now === "number") clock.learn(answer.now);
      // A main till too old to count says nothing, and is never asked.
      if (typeof answer.held === "number") link.counts = { main: answer.held, till: sent };
      const state = link.state;
      if (!state) return;
      const name = typeof answer.name === "string" ? answer.name : "";
      if (name && name !== state.main_name) {
        state.main_name = name;
        await link.save();
        deps.changed();
      } else if (deps.now() - lastSave > SAVE_EVERY_MS) {
        // Keeps the last contact on disk for the status after a restart.
        await link.save();
      }
    },
  };
  return link;
}

export type LinkConnection = ReturnType<typeof createLinkConnection>;

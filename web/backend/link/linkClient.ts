/**
 * The linked till's side of the link: ping, push of the outbox and pull of the mirror on each
 * tick, and the daily order numbers. Network work runs on the to-main queue; database work inside
 * it is handed to the main queue, so sales are never held by the network. The parts live beside
 * it: the contact and its state (linkConnection), pushes, pulls, discovery and lost answers.
 */
import { DomainError } from "../../domain/errors";
import { nextOrderNo } from "../counters/counterStore";
import { MainUnreachable } from "./linkRequest";
import { createLinkConnection } from "./linkConnection";
import { createLinkDiscovery } from "./linkDiscovery";
import { createLinkOutcomes } from "./linkOutcomes";
import { createLinkPulls } from "./linkPulls";
import { createLinkPushes } from "./linkPushes";
import { createLinkResends } from "./linkResends";
import {
  LINK_PROTOCOL,
  logUnexpected,
  PROTOCOL_PROBLEM,
  TIMEOUTS,
  type LinkClientDeps,
} from "./linkSettings";
import type { LinkStatus } from "./linkStatus";
import { outboxState } from "./outboxStore";
import { parseMainAddress } from "./mainAddress";
import { pairWithMain } from "./pairWithMain";
import { seedTillCounters } from "./tillCounters";

export {
  DISCOVERY_AFTER_MS,
  DISCOVERY_EVERY_MS,
  LINK_PROTOCOL,
  LINK_PULL_MS,
  LINK_TICK_MS,
  PROTOCOL_PROBLEM,
  SALE_TOO_LARGE,
  TIMEOUTS,
  type LinkClientDeps,
  type LinkState,
} from "./linkSettings";
export { rescanCandidates } from "./linkDiscovery";

export function createLinkClient(deps: LinkClientDeps) {
  const link = createLinkConnection(deps);
  const pushes = createLinkPushes(deps, link);
  const pulls = createLinkPulls(deps, link);
  const discovery = createLinkDiscovery(deps, link);
  const outcomes = createLinkOutcomes(deps, link);
  const resends = createLinkResends(deps, link);
  let round: Promise<void> | null = null;

  async function runRound(): Promise<void> {
    try {
      await deps.toMainQueue(async () => {
        await link.ping();
        // First, before any remote action of the user can run on this queue: paying a table
        // again must not come before the word on the payment whose answer was lost.
        await outcomes.resolveOutcomes();
        await resends.check();
        await pushes.push();
        if (pulls.due()) await pulls.pull();
      });
    } catch (error) {
      logUnexpected(error);
      if (error instanceof MainUnreachable && discovery.due()) {
        await discovery
          .rescan()
          .catch((failure: unknown) => console.error("[dafrel] link", failure));
      }
    }
  }

  /** One round: ping, the comparison when the counts went apart, push, pull when due. A call during a round waits for that round. */
  function tick(): Promise<void> {
    if (!link.state) return Promise.resolve();
    round ??= runRound().finally(() => {
      round = null;
    });
    return round;
  }

  /**
   * Pairs with the main till. Once it has answered the pairing the number is spent: the link is
   * kept even when the first ping or pull fails, and the ticks finish the first pull.
   */
  function join(input: { address?: unknown; code?: unknown; name?: unknown }) {
    return deps.toMainQueue(async () => {
      const paired = await pairWithMain(deps.lanFetch, input, LINK_PROTOCOL, link.state?.device_no);
      const before = link.state;
      if (before && before.shop_id !== paired.shop_id) {
        throw new DomainError("OTHER_SHOP", "هذا الجهاز مرتبط بمحل آخر. افصله أولًا من إعداداته");
      }
      const now = deps.now();
      const state = {
        host: paired.host,
        port: paired.port,
        device_id: paired.device_id,
        device_no: paired.device_no,
        secret: paired.secret,
        shop_id: paired.shop_id,
        main_name: before?.main_name ?? "",
        device_name: paired.name,
        linked_at: now,
        last_contact: now,
        rev: "",
        // Linked again to the same shop: the main till still answers for what was lost.
        ...(before?.outcomes?.length ? { outcomes: before.outcomes } : {}),
      };
      link.replace(state);
      pulls.forget();
      await link.save();
      await deps.mainQueue(() => seedTillCounters(deps.db(), paired.device_no));
      deps.changed();
      try {
        await link.ping();
        // A till paired anew asks at once which of its acknowledged sales the main till lacks.
        await resends.check();
        await pulls.pull();
      } catch (error) {
        logUnexpected(error);
      }
      return { device_no: state.device_no, main_name: state.main_name };
    });
  }

  /** One database action on the main till as the user; MainUnreachable at once when offline. */
  async function remote(userId: string, action: string, payload: unknown): Promise<unknown> {
    if (!link.state || !link.online) throw new MainUnreachable();
    const answer = await link.request(
      { op: "db", user_id: userId, action, payload: payload ?? {} },
      TIMEOUTS.remote,
    );
    return answer.data ?? null;
  }

  /** Like `remote` with a shorter wait; null when offline or on any failure. */
  async function read(userId: string, action: string, payload: unknown): Promise<unknown> {
    if (!link.state || !link.online) return null;
    try {
      const answer = await link.request(
        { op: "db", user_id: userId, action, payload: payload ?? {} },
        TIMEOUTS.read,
      );
      return answer.data ?? null;
    } catch (error) {
      logUnexpected(error);
      return null;
    }
  }

  async function setAddress(address: string): Promise<void> {
    const state = link.state;
    if (!state) return;
    const { host, port } = parseMainAddress(address);
    state.host = host;
    state.port = port;
    await link.save();
    void tick();
  }

  async function clear(): Promise<void> {
    link.replace(null);
    pulls.forget();
    await link.save();
    deps.changed();
  }

  const shownProblem = (): string =>
    link.problem || (link.online && link.otherProtocol ? PROTOCOL_PROBLEM : "");

  /** The status shown to the user; reads the outbox, so it runs inside a main-queue job. */
  async function status(): Promise<LinkStatus | null> {
    const state = link.state;
    if (!state) return null;
    const outbox = await outboxState(deps.db());
    const isOnline = link.online;
    return {
      main_name: state.main_name,
      device_name: state.device_name,
      device_no: state.device_no,
      host: state.host,
      port: state.port,
      online: isOnline,
      revoked: state.revoked === true,
      problem: link.problem || (isOnline && link.otherProtocol ? PROTOCOL_PROBLEM : ""),
      last_contact: state.last_contact,
      away_ms: Math.max(0, deps.now() - state.last_contact),
      pending: outbox.pending,
      rejected: outbox.rejected,
      rejected_list: outbox.rejected_list.map((row) => ({ ...row, error: row.error ?? "" })),
      clock_warning: link.clock.warns(isOnline),
      outcomes: outcomes.shown(),
      resent: state.resent ?? null,
    };
  }

  async function start(): Promise<void> {
    link.state = await deps.load();
  }

  // Straight to the main till with its short time-out, never through the to-main queue: a sale
  // holding the main queue would otherwise wait on a tick that waits on the main queue.
  async function orderNumber(at: string): Promise<number> {
    if (link.online && link.state) {
      try {
        const answer = await link.request({ op: "order_no", at }, TIMEOUTS.orderNo);
        return Number(answer.order_no);
      } catch (error) {
        if (!(error instanceof MainUnreachable)) throw error;
      }
    }
    return (link.state?.device_no ?? 0) * 1000 + (await nextOrderNo(deps.db(), at));
  }

  return {
    start,
    tick,
    join,
    remote,
    read,
    beforeSending: outcomes.beforeSending,
    sendingSettled: outcomes.sendingSettled,
    answerLost: outcomes.answerLost,
    dismissOutcome: outcomes.dismissOutcome,
    kick: pushes.kick,
    orderNumber,
    setAddress,
    clear,
    status,
    get active() {
      return link.state !== null;
    },
    get online() {
      return link.state !== null && link.online;
    },
    get deviceNo() {
      return link.state?.device_no ?? 0;
    },
    get problem() {
      return shownProblem();
    },
    get clockOffset() {
      return link.clock.offset;
    },
    /** A moment of this till's clock by the main till's (the shop's) clock, as last learnt. */
    shopTime: (ownMs: number) => link.clock.toMain(ownMs),
    get offlineSince() {
      return link.offlineSince;
    },
    get state() {
      return link.state;
    },
  };
}

export type LinkClient = ReturnType<typeof createLinkClient>;

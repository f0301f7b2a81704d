/**
 * The linked till's side of the link: ping, push of the outbox and pull of the mirror on each
 * tick, and the daily order numbers. Network work runs on the to-main queue; database work inside
 * it is handed to the main queue, so sales are never held by the network.
 */
import { isDomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { Runner } from "../queues/serialQueue";
import { nextOrderNo } from "../counters/counterStore";
import {
  boxedRequest,
  BodyTooLarge,
  LinkRevoked,
  MainUnreachable,
  type LanFetch,
} from "./linkRequest";
import { applyMirror, type MirrorSnapshot } from "./mirrorStore";
import {
  markOutboxResults,
  nextOutboxBatch,
  OUTBOX_BATCH_BYTES,
  outboxState,
  type OutboxResult,
} from "./outboxStore";

export const LINK_PROTOCOL = 1;
export const LINK_PULL_MS = 60_000;
export const TIMEOUTS = { ping: 4_000, push: 10_000, pull: 20_000, orderNo: 1_000 };
export const PROTOCOL_PROBLEM = "حدّث Dafrel على الجهازين إلى الإصدار نفسه";
export const SALE_TOO_LARGE = "الفاتورة أكبر من أن تُرسل إلى الجهاز الرئيسي. سجّلها هناك يدويًا";

export interface LinkState {
  host: string;
  port: number;
  device_id: string;
  device_no: number;
  secret: string;
  shop_id: string;
  main_name: string;
  device_name: string;
  linked_at: number;
  last_contact: number;
  rev: string;
  revoked?: boolean;
}

export interface LinkClientDeps {
  lanFetch: LanFetch;
  appVersion: () => Promise<string>;
  db: DbHandle;
  now: () => number;
  mainQueue: Runner;
  toMainQueue: Runner;
  save: (state: LinkState | null) => Promise<void>;
  changed: () => void;
}

export function createLinkClient(deps: LinkClientDeps, initial: LinkState | null) {
  let state = initial;
  let online = false;
  let problem = "";
  let otherProtocol = false;
  let offlineSince = 0;
  let clockOffset = 0;
  let lastPull = 0;
  let ticking = false;

  function goOnline(): void {
    const was = online;
    online = true;
    problem = "";
    offlineSince = 0;
    if (state) state.last_contact = deps.now();
    if (!was) deps.changed();
  }

  function goOffline(text = ""): void {
    const was = online;
    online = false;
    problem = text;
    if (!offlineSince) offlineSince = deps.now();
    if (was) deps.changed();
  }

  async function request(message: Record<string, unknown>, timeoutMs: number) {
    if (!state) throw new MainUnreachable();
    try {
      const answer = await boxedRequest(deps.lanFetch, state, message, timeoutMs);
      if (state.revoked) {
        state.revoked = false;
        await deps.save(state);
      }
      goOnline();
      return answer;
    } catch (error) {
      if (error instanceof LinkRevoked) {
        state.revoked = true;
        await deps.save(state);
        goOffline(error.message);
      } else if (error instanceof MainUnreachable) {
        goOffline(error.problem);
      } else if (isDomainError(error)) {
        goOnline();
      }
      throw error;
    }
  }

  async function ping(): Promise<void> {
    const { pending } = await deps.mainQueue(() => outboxState(deps.db));
    const answer = await request(
      { op: "ping", queued: pending, version: await deps.appVersion(), protocol: LINK_PROTOCOL },
      TIMEOUTS.ping,
    );
    otherProtocol = answer.protocol !== LINK_PROTOCOL;
    if (typeof answer.now === "number") clockOffset = answer.now - deps.now();
    if (
      state &&
      typeof answer.name === "string" &&
      answer.name &&
      answer.name !== state.main_name
    ) {
      state.main_name = answer.name;
      await deps.save(state);
      deps.changed();
    }
  }

  // A batch over the main till's body limit is halved; a single sale that never fits is rejected
  // with a reason rather than blocking the outbox for good.
  async function push(): Promise<void> {
    let most = Infinity;
    for (;;) {
      let ops = await deps.mainQueue(() => nextOutboxBatch(deps.db, OUTBOX_BATCH_BYTES));
      if (ops.length === 0) return;
      ops = ops.slice(0, most);
      let results: OutboxResult[] | null = null;
      while (results === null) {
        try {
          const answer = await request({ op: "push", ops }, TIMEOUTS.push);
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
      await deps.mainQueue(() =>
        markOutboxResults(deps.db, answered, new Date(deps.now()).toISOString()),
      );
      deps.changed();
    }
  }

  async function pull(): Promise<void> {
    const { pending } = await deps.mainQueue(() => outboxState(deps.db));
    if (pending > 0 || !state) return;
    const answer = await request({ op: "pull", have: state.rev || "" }, TIMEOUTS.pull);
    lastPull = deps.now();
    if (answer.same === true) return;
    const mirror = answer.mirror as MirrorSnapshot;
    const applied = await deps.mainQueue(() =>
      applyMirror(deps.db, mirror, new Date(deps.now()).toISOString()),
    );
    // A sale posted while the pull was under way: the next due tick pulls again.
    if (!applied) {
      lastPull = 0;
      return;
    }
    state.rev = typeof answer.rev === "string" ? answer.rev : "";
    await deps.save(state);
    deps.changed();
  }

  async function tick(): Promise<void> {
    if (!state || ticking) return;
    ticking = true;
    try {
      await deps.toMainQueue(async () => {
        await ping();
        await push();
        if (deps.now() - lastPull >= LINK_PULL_MS) await pull();
      });
    } catch (error) {
      if (!(error instanceof MainUnreachable) && !isDomainError(error)) {
        console.error("[dafrel] link", error);
      }
    } finally {
      ticking = false;
    }
  }

  // Straight to the main till with its short time-out, never through the to-main queue: a sale
  // holding the main queue would otherwise wait on a tick that waits on the main queue.
  async function orderNumber(at: string): Promise<number> {
    if (online && state) {
      try {
        const answer = await request({ op: "order_no", at }, TIMEOUTS.orderNo);
        return Number(answer.order_no);
      } catch (error) {
        if (!(error instanceof MainUnreachable)) throw error;
      }
    }
    return (state?.device_no ?? 0) * 1000 + (await nextOrderNo(deps.db, at));
  }

  return {
    tick,
    orderNumber,
    get active() {
      return state !== null;
    },
    get online() {
      return state !== null && online;
    },
    get deviceNo() {
      return state?.device_no ?? 0;
    },
    get problem() {
      return problem || (online && otherProtocol ? PROTOCOL_PROBLEM : "");
    },
    get clockOffset() {
      return clockOffset;
    },
    get offlineSince() {
      return offlineSince;
    },
    get state() {
      return state;
    },
  };
}

export type LinkClient = ReturnType<typeof createLinkClient>;

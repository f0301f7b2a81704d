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
export const DISCOVERY_AFTER_MS = 30_000;
export const DISCOVERY_EVERY_MS = 120_000;
const PROBE_GROUP = 24;
const PROBE_TIMEOUT_MS = 500;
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
  lanLocalIps: () => Promise<string[]>;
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
  let lastRescan = 0;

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

  // The main till moved on the shop's network: probe the /24 of each local address for a till
  // whose answer opens with this link's secret. Probes leave the online state alone.
  async function rescan(): Promise<void> {
    if (!state) return;
    lastRescan = deps.now();
    const own = await deps.lanLocalIps().catch(() => [] as string[]);
    const candidates = rescanCandidates(own, state.host);
    const ping = {
      op: "ping",
      queued: 0,
      version: await deps.appVersion(),
      protocol: LINK_PROTOCOL,
    };
    for (let i = 0; i < candidates.length; i += PROBE_GROUP) {
      const group = candidates.slice(i, i + PROBE_GROUP);
      const peer = state;
      const answered = await Promise.all(
        group.map((host) =>
          boxedRequest(deps.lanFetch, { ...peer, host }, ping, PROBE_TIMEOUT_MS).then(
            () => true,
            () => false,
          ),
        ),
      );
      const found = group.find((_, k) => answered[k]);
      if (found && state) {
        state.host = found;
        await deps.save(state);
        deps.changed();
        return;
      }
    }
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
      const now = deps.now();
      if (
        error instanceof MainUnreachable &&
        offlineSince &&
        now - offlineSince >= DISCOVERY_AFTER_MS &&
        now - lastRescan >= DISCOVERY_EVERY_MS
      ) {
        await rescan().catch((failure: unknown) => console.error("[dafrel] link", failure));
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

/** x.y.z.1 to x.y.z.254 of each local IPv4 address, without own addresses, the stored host and repeats. */
export function rescanCandidates(own: string[], storedHost: string): string[] {
  const skip = new Set([...own, storedHost]);
  const candidates: string[] = [];
  for (const address of own) {
    const parts = address.split(".");
    if (parts.length !== 4) continue;
    const prefix = parts.slice(0, 3).join(".");
    for (let last = 1; last <= 254; last++) {
      const host = `${prefix}.${last}`;
      if (!skip.has(host)) {
        skip.add(host);
        candidates.push(host);
      }
    }
  }
  return candidates;
}

export type LinkClient = ReturnType<typeof createLinkClient>;

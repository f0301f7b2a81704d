/**
 * The linked till's side of the link: ping, push of the outbox and pull of the mirror on each
 * tick, and the daily order numbers. Network work runs on the to-main queue; database work inside
 * it is handed to the main queue, so sales are never held by the network.
 */
import { DomainError, isDomainError } from "../../domain/errors";
import { isPlainObject } from "../../domain/json";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { Runner } from "../queues/serialQueue";
import { nextOrderNo } from "../counters/counterStore";
import {
  boxedRequest,
  BodyTooLarge,
  ClockApart,
  LinkRevoked,
  MainUnreachable,
  type LanFetch,
} from "./linkRequest";
import { parseMainAddress } from "./mainAddress";
import { applyMirror, type MirrorSnapshot } from "./mirrorStore";
import { pairWithMain } from "./pairWithMain";
import {
  markOutboxResults,
  nextOutboxBatch,
  OUTBOX_BATCH_BYTES,
  outboxState,
  type OutboxResult,
} from "./outboxStore";
import type { AwaitedOutcome, LinkStatus, OutcomeResult } from "./linkStatus";
import { seedTillCounters } from "./tillCounters";

export const LINK_PROTOCOL = 1;
export const LINK_PULL_MS = 60_000;
export const DISCOVERY_AFTER_MS = 30_000;
export const DISCOVERY_EVERY_MS = 120_000;
const PROBE_GROUP = 24;
const PROBE_TIMEOUT_MS = 500;
export const LINK_TICK_MS = 5_000;
/** A ping saves the state (its last contact) when the last save is older than this. */
const SAVE_EVERY_MS = 60_000;
const CLOCK_WARN_MS = 300_000;
export const TIMEOUTS = {
  ping: 4_000,
  push: 10_000,
  pull: 20_000,
  remote: 8_000,
  read: 3_000,
  orderNo: 1_000,
};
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
  /** Changes whose answer was lost, kept across a restart until the user has seen the outcome. */
  outcomes?: AwaitedOutcome[];
}

export interface LinkClientDeps {
  lanFetch: LanFetch;
  lanLocalIps: () => Promise<string[]>;
  appVersion: () => Promise<string>;
  /** The current database handle (a forgotten link replaces it). */
  db: () => DbHandle;
  now: () => number;
  mainQueue: Runner;
  toMainQueue: Runner;
  load: () => Promise<LinkState | null>;
  save: (state: LinkState | null) => Promise<void>;
  changed: () => void;
}

/** Contact failures only change the status; anything else is a fault worth the console. */
function logUnexpected(error: unknown): void {
  if (!(error instanceof MainUnreachable) && !isDomainError(error)) {
    console.error("[dafrel] link", error);
  }
}

export function createLinkClient(deps: LinkClientDeps) {
  let state: LinkState | null = null;
  let online = false;
  let problem = "";
  let otherProtocol = false;
  let offlineSince = 0;
  let clockOffset = 0;
  let lastPull = 0;
  let round: Promise<void> | null = null;
  let lastRescan = 0;
  let lastSave = 0;
  /** Changes out to the main till right now, by request id. */
  const sending = new Set<string>();

  async function save(): Promise<void> {
    lastSave = deps.now();
    await deps.save(state && { ...state });
  }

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
    const linked = state;
    if (!linked) throw new MainUnreachable();
    const send = () =>
      boxedRequest(deps.lanFetch, linked, message, timeoutMs, deps.now() + clockOffset);
    try {
      const answer = await send().catch((error: unknown) => {
        if (!(error instanceof ClockApart)) throw error;
        // Not run there: sealed again by the main till's clock it sent.
        clockOffset = error.mainNow - deps.now();
        return send();
      });
      // A link forgotten meanwhile: the answer belongs to nothing any more.
      if (state !== linked) throw new MainUnreachable();
      if (linked.revoked) {
        linked.revoked = false;
        await save();
      }
      goOnline();
      return answer;
    } catch (error) {
      if (state !== linked) throw error;
      if (error instanceof LinkRevoked) {
        linked.revoked = true;
        await save();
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
    const { pending } = await deps.mainQueue(() => outboxState(deps.db()));
    const answer = await request(
      { op: "ping", queued: pending, version: await deps.appVersion(), protocol: LINK_PROTOCOL },
      TIMEOUTS.ping,
    );
    otherProtocol = answer.protocol !== LINK_PROTOCOL;
    if (typeof answer.now === "number") clockOffset = answer.now - deps.now();
    if (!state) return;
    const name = typeof answer.name === "string" ? answer.name : "";
    if (name && name !== state.main_name) {
      state.main_name = name;
      await save();
      deps.changed();
    } else if (deps.now() - lastSave > SAVE_EVERY_MS) {
      // Keeps the last contact on disk for the status after a restart.
      await save();
    }
  }

  // A batch over the main till's body limit is halved; a single sale that never fits is rejected
  // with a reason rather than blocking the outbox for good.
  async function push(): Promise<void> {
    const linked = state;
    let most = Infinity;
    for (;;) {
      let ops = await deps.mainQueue(() => nextOutboxBatch(deps.db(), OUTBOX_BATCH_BYTES));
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
      if (state !== linked) return;
      await deps.mainQueue(() =>
        markOutboxResults(deps.db(), answered, new Date(deps.now()).toISOString()),
      );
      deps.changed();
      // The main till stopped part-way (a fault on its side): the rest waits for a later tick.
      const ids = new Set(answered.map((result) => result.id));
      if (ops.some((op) => !ids.has(op.id))) return;
    }
  }

  async function pull(): Promise<void> {
    const { pending } = await deps.mainQueue(() => outboxState(deps.db()));
    const linked = state;
    if (pending > 0 || !linked) return;
    const answer = await request({ op: "pull", have: linked.rev || "" }, TIMEOUTS.pull);
    lastPull = deps.now();
    if (answer.same === true) return;
    const mirror = answer.mirror as MirrorSnapshot;
    // A link forgotten meanwhile has a fresh database that must stay empty.
    const applied = await deps.mainQueue(
      async () =>
        state === linked && applyMirror(deps.db(), mirror, new Date(deps.now()).toISOString()),
    );
    // A sale posted while the pull was under way: the next due tick pulls again.
    if (!applied) {
      lastPull = 0;
      return;
    }
    linked.rev = typeof answer.rev === "string" ? answer.rev : "";
    await save();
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
          boxedRequest(
            deps.lanFetch,
            { ...peer, host },
            ping,
            PROBE_TIMEOUT_MS,
            deps.now() + clockOffset,
          ).then(
            () => true,
            () => false,
          ),
        ),
      );
      const found = group.find((_, k) => answered[k]);
      if (found && state) {
        state.host = found;
        await save();
        deps.changed();
        return;
      }
    }
  }

  // The lost requests went out before this one, so the main till has carried them out by now if
  // it ever will; one still on its way is refused there once the main till has said "never made".
  async function resolveOutcomes(): Promise<void> {
    for (const awaited of state?.outcomes ?? []) {
      if (awaited.result || sending.has(awaited.request_id)) continue;
      let result: OutcomeResult;
      try {
        const found = await request(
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
      await save();
      deps.changed();
    }
  }

  /**
   * Notes a change before it is sent, so a till stopped while it is out asks about it when it
   * starts again. While it is out the status leaves it aside.
   */
  async function beforeSending(awaited: AwaitedOutcome): Promise<void> {
    if (!state) return;
    sending.add(awaited.request_id);
    const others = (state.outcomes ?? []).filter(
      (noted) => noted.request_id !== awaited.request_id,
    );
    state.outcomes = [...others, awaited];
    await save();
  }

  /** The main till answered, or the change never left: there is nothing to ask about. */
  async function sendingSettled(requestId: string): Promise<void> {
    sending.delete(requestId);
    if (!state?.outcomes?.some((noted) => noted.request_id === requestId)) return;
    state.outcomes = state.outcomes.filter((noted) => noted.request_id !== requestId);
    await save();
  }

  /** Sent, answer lost: the next rounds ask the main till what became of it. */
  function answerLost(requestId: string): void {
    sending.delete(requestId);
    deps.changed();
  }

  /** The user has seen the outcome: it leaves the status. One still waiting stays. */
  async function dismissOutcome(requestId: string): Promise<void> {
    if (!state?.outcomes) return;
    state.outcomes = state.outcomes.filter(
      (awaited) => awaited.request_id !== requestId || !awaited.result,
    );
    await save();
    deps.changed();
  }

  async function runRound(): Promise<void> {
    try {
      await deps.toMainQueue(async () => {
        await ping();
        // First, before any remote action of the user can run on this queue: paying a table
        // again must not come before the word on the payment whose answer was lost.
        await resolveOutcomes();
        await push();
        if (deps.now() - lastPull >= LINK_PULL_MS) await pull();
      });
    } catch (error) {
      logUnexpected(error);
      const now = deps.now();
      if (
        error instanceof MainUnreachable &&
        offlineSince &&
        now - offlineSince >= DISCOVERY_AFTER_MS &&
        now - lastRescan >= DISCOVERY_EVERY_MS
      ) {
        await rescan().catch((failure: unknown) => console.error("[dafrel] link", failure));
      }
    }
  }

  /** One round: ping, push, pull when due. A call during a round waits for that round. */
  function tick(): Promise<void> {
    if (!state) return Promise.resolve();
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
      const paired = await pairWithMain(deps.lanFetch, input, LINK_PROTOCOL);
      if (state && state.shop_id !== paired.shop_id) {
        throw new DomainError("OTHER_SHOP", "هذا الجهاز مرتبط بمحل آخر. افصله أولًا من إعداداته");
      }
      const now = deps.now();
      state = {
        host: paired.host,
        port: paired.port,
        device_id: paired.device_id,
        device_no: paired.device_no,
        secret: paired.secret,
        shop_id: paired.shop_id,
        main_name: state?.main_name ?? "",
        device_name: paired.name,
        linked_at: now,
        last_contact: now,
        rev: "",
        // Linked again to the same shop: the main till still answers for what was lost.
        ...(state?.outcomes?.length ? { outcomes: state.outcomes } : {}),
      };
      online = false;
      problem = "";
      offlineSince = 0;
      lastPull = 0;
      await save();
      await deps.mainQueue(() => seedTillCounters(deps.db(), paired.device_no));
      deps.changed();
      try {
        await ping();
        await pull();
      } catch (error) {
        logUnexpected(error);
      }
      return { device_no: state.device_no, main_name: state.main_name };
    });
  }

  /** One database action on the main till as the user; MainUnreachable at once when offline. */
  async function remote(userId: string, action: string, payload: unknown): Promise<unknown> {
    if (!state || !online) throw new MainUnreachable();
    const answer = await request(
      { op: "db", user_id: userId, action, payload: payload ?? {} },
      TIMEOUTS.remote,
    );
    return answer.data ?? null;
  }

  /** Like `remote` with a shorter wait; null when offline or on any failure. */
  async function read(userId: string, action: string, payload: unknown): Promise<unknown> {
    if (!state || !online) return null;
    try {
      const answer = await request(
        { op: "db", user_id: userId, action, payload: payload ?? {} },
        TIMEOUTS.read,
      );
      return answer.data ?? null;
    } catch (error) {
      logUnexpected(error);
      return null;
    }
  }

  /** Sends the outbox now when the main till is reachable; the sale does not wait for it. */
  function kick(): void {
    if (!state || !online) return;
    deps.toMainQueue(push).catch(logUnexpected);
  }

  async function setAddress(address: string): Promise<void> {
    if (!state) return;
    const { host, port } = parseMainAddress(address);
    state.host = host;
    state.port = port;
    await save();
    void tick();
  }

  async function clear(): Promise<void> {
    state = null;
    online = false;
    problem = "";
    offlineSince = 0;
    lastPull = 0;
    await save();
    deps.changed();
  }

  /** The status shown to the user; reads the outbox, so it runs inside a main-queue job. */
  async function status(): Promise<LinkStatus | null> {
    if (!state) return null;
    const outbox = await outboxState(deps.db());
    const isOnline = online;
    return {
      main_name: state.main_name,
      device_name: state.device_name,
      device_no: state.device_no,
      host: state.host,
      port: state.port,
      online: isOnline,
      revoked: state.revoked === true,
      problem: problem || (isOnline && otherProtocol ? PROTOCOL_PROBLEM : ""),
      last_contact: state.last_contact,
      away_ms: Math.max(0, deps.now() - state.last_contact),
      pending: outbox.pending,
      rejected: outbox.rejected,
      rejected_list: outbox.rejected_list.map((row) => ({ ...row, error: row.error ?? "" })),
      clock_warning: isOnline && Math.abs(clockOffset) > CLOCK_WARN_MS,
      outcomes: (state.outcomes ?? []).filter((noted) => !sending.has(noted.request_id)),
    };
  }

  async function start(): Promise<void> {
    state = await deps.load();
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
    return (state?.device_no ?? 0) * 1000 + (await nextOrderNo(deps.db(), at));
  }

  return {
    start,
    tick,
    join,
    remote,
    read,
    beforeSending,
    sendingSettled,
    answerLost,
    dismissOutcome,
    kick,
    orderNumber,
    setAddress,
    clear,
    status,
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

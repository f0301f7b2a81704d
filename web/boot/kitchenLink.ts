// The main window's side of the kitchen window: answers its pulls and marks, and pushes what
// changed after changes while the kitchen has been heard from in the last minute. Each list sent
// names the mark it starts from (`base`): the changes since the last list sent, or since the mark
// the window pulls with; the window that holds another mark pulls again. In a rush the changes
// come several a second: pushes are sent at the kitchen tablets' pace at most, what came meanwhile
// in one list (a push after a quiet spell goes at once), since without a graphics driver each list
// drawn costs the kitchen window's web process far more than the list itself.
import type { OpResult } from "../backend/envelope";
import type { HostEvent } from "./bootHost";
import type { KitchenBridge, OperationRunner } from "./bridgeGlobals";
import { emitTo, invoke, listen } from "./host";

/** The main window's side of the kitchen-window link. */
export interface KitchenLink extends KitchenBridge {
  /** Called after every operation through the bridge; may push tickets to the kitchen window. */
  afterInvoke(op: string, payload: unknown, result: OpResult): void | Promise<void>;
  /** Sends the kitchen window a fresh list when it was heard from lately. */
  push(): void | Promise<void>;
}

export const KITCHEN_ACTIVE_MS = 60_000;
/** The least time between two pushed lists: a kitchen tablet's poll. */
export const KITCHEN_PUSH_EVERY_MS = 3000;
export const KITCHEN_PUSH_ACTIONS: ReadonlySet<string> = new Set([
  "completeSaleFast",
  "amendInvoice",
  "mutateInvoice",
  "cancelTableOrder",
  "sendTableOrder",
]);

export interface KitchenLinkHost {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<unknown>;
  emitTo(target: string, event: string, payload: unknown): Promise<void>;
}

export interface KitchenLinkOptions {
  host: KitchenLinkHost;
  now(): number;
  /** The page event of a ticket marked ready. */
  ready(ticket: unknown): void;
  /** The least time between two pushes; none when absent. */
  pushEveryMs?: number;
}

function listPayload(base: string, result: OpResult): unknown {
  return result.ok
    ? { ok: true, base, ...(result.data as object) }
    : { ok: false, code: result.code, message: result.message };
}

const markOf = (payload: unknown) => {
  const mark = (payload as { mark?: unknown } | null)?.mark;
  return typeof mark === "string" ? mark : "";
};

export function createKitchenLink(run: OperationRunner, options: KitchenLinkOptions): KitchenLink {
  const { host, now, ready, pushEveryMs = 0 } = options;
  let heardAt = 0;
  const active = () => heardAt > 0 && now() - heardAt < KITCHEN_ACTIVE_MS;

  let sentMark = "";
  let sending: Promise<void> = Promise.resolve();
  let pushWaiting: Promise<void> | null = null;
  const send = async (since: string) => {
    const result = await run("kitchen.changes", { since });
    sentMark = result.ok ? (result.data as { mark: string }).mark : "";
    // No kitchen window is the usual case, not a fault.
    await host
      .emitTo("kitchen", "kitchen:tickets", listPayload(since, result))
      .catch(() => undefined);
  };
  // One list at a time, in order, so each starts where the last one ended; pushes that pile up
  // while one is out become one.
  const sendList = (since?: string) => {
    if (since === undefined && pushWaiting) return pushWaiting;
    const next = sending.then(() => {
      if (since === undefined) pushWaiting = null;
      return send(since ?? sentMark);
    });
    sending = next.catch(() => undefined);
    if (since === undefined) pushWaiting = next;
    return next;
  };
  // A push within the pace waits for its turn, and the pushes after it join it.
  let pushedAt = -Infinity;
  let pushHeld: Promise<void> | null = null;
  const pushList = (): Promise<void> => {
    if (pushHeld) return pushHeld;
    const wait = pushedAt + pushEveryMs - now();
    if (wait <= 0) {
      pushedAt = now();
      return sendList();
    }
    pushHeld = new Promise<void>((resolve) => setTimeout(resolve, wait)).then(() => {
      pushHeld = null;
      pushedAt = now();
      return sendList();
    });
    return pushHeld;
  };
  const logged = (work: Promise<void>) =>
    work.catch((error) => console.error("[dafrel] kitchen list not sent", error));

  void host
    .listen("kitchen:pull", ({ payload }) => {
      heardAt = now();
      void logged(sendList(markOf(payload)));
    })
    .catch((error) => console.error("[dafrel] kitchen pulls not heard", error));
  void host
    .listen("kitchen:set", ({ payload }) => {
      heardAt = now();
      const mark = (payload ?? {}) as { key?: unknown; status?: unknown };
      void logged(
        run("kitchen.setStatus", { key: mark.key, status: mark.status }).then((result) => {
          if (result.ok && mark.status === "ready") ready(result.data);
          return sendList();
        }),
      );
    })
    .catch((error) => console.error("[dafrel] kitchen marks not heard", error));

  return {
    open: async (auto = false) => String(await host.invoke("open_kitchen", { auto })),
    afterInvoke(op, payload, result) {
      const action = (payload as { action?: unknown } | null)?.action;
      if (op !== "db" || !result.ok || typeof action !== "string") return;
      if (KITCHEN_PUSH_ACTIONS.has(action) && active()) return pushList();
    },
    push() {
      if (active()) return pushList();
    },
  };
}

/** The boot's kitchen link, over the real window events. */
export function serveKitchen(run: OperationRunner): KitchenLink {
  return createKitchenLink(run, {
    host: { invoke: (cmd, args) => invoke(cmd, args), listen, emitTo },
    now: Date.now,
    pushEveryMs: KITCHEN_PUSH_EVERY_MS,
    ready: (ticket) =>
      window.dispatchEvent(new CustomEvent("dafrel:kitchen-ready", { detail: ticket })),
  });
}

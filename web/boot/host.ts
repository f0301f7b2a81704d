// The page's client of the host shell: commands and window events over the script-message bridge.
// Every window loaded from the program's own scheme gets the bridge; tablets on the shop network
// do not.

type HostEnvelope = { ok: true; value: unknown } | { ok: false; error: string };

interface HostBridge {
  /** Answers the envelope as one JSON text. */
  postMessage(message: unknown): Promise<string>;
}

type EventHandler = (event: { event: string; payload: unknown; source: string }) => void;

declare global {
  interface Window {
    webkit?: { messageHandlers?: { dafrelHost?: HostBridge } };
    __dafrelHostEvent?: (event: string, payload: unknown, source: string) => void;
  }
}

function bridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.dafrelHost;
}

/** True inside the desktop shell (the page bridge exists). */
export function hasHostBridge(): boolean {
  return bridge() !== undefined;
}

async function post(kind: string, body: Record<string, unknown>): Promise<unknown> {
  const host = bridge();
  if (!host) throw "الجهاز المضيف غير متاح";
  const reply = JSON.parse(await host.postMessage({ kind, ...body })) as HostEnvelope;
  if (reply.ok) return reply.value;
  // Failures reject with the host's plain text, never an Error object.
  throw reply.error;
}

/** Runs one host command; rejects with the host's error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return post("invoke", { cmd, args }) as Promise<T>;
}

/** Runs one shell command (events, window, dialogs), subject to the window's grants. */
export function shell<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return post("shell", { cmd, args }) as Promise<T>;
}

const listeners = new Map<string, Set<EventHandler>>();

if (typeof window !== "undefined") {
  window.__dafrelHostEvent = (event, payload, source) => {
    for (const handler of listeners.get(event) ?? []) {
      try {
        handler({ event, payload, source });
      } catch (error) {
        console.error("[dafrel] event handler failed", event, error);
      }
    }
  };
}

/** Listens to a window event; the answer stops listening. */
export async function listen(event: string, handler: EventHandler): Promise<() => void> {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  set.add(handler);
  await shell("event.listen", { event });
  return () => {
    set!.delete(handler);
    if (set!.size === 0) {
      listeners.delete(event);
      void shell("event.unlisten", { event }).catch(() => undefined);
    }
  };
}

export function emit(event: string, payload: unknown = null): Promise<void> {
  return shell("event.emit", { event, payload }) as Promise<void>;
}

export function emitTo(target: string, event: string, payload: unknown = null): Promise<void> {
  return shell("event.emit_to", { target, event, payload }) as Promise<void>;
}

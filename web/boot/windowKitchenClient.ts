// The kitchen window's client: tickets come from the main window's page as window events, marks
// go back the same way, and the keyboard goes back to the main window after each mark. The page
// sends what changed since a mark; a list that does not start from the mark this window holds
// (one was missed) is set aside and the window pulls with its own mark. The page pushes a list
// after every change, several a second in a rush; the window draws what came in a burst together,
// at the kitchen tablets' pace at most, since without a graphics driver each drawing of the
// window costs its web process far more than the list itself. A list after a quiet spell is
// drawn at once.
import type { KitchenTicket } from "../backend/kitchen/kitchenRows";
import type { KitchenClient } from "../app/kitchen/kitchenClient";
import { mergeKitchenChanges, type KitchenListAnswer } from "../domain/kitchen/kitchenListChanges";
import type { HostEvent } from "./bootHost";
import { emitTo, invoke, listen, shell } from "./host";

export interface WindowKitchenHost {
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
  emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  shell(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

const ignore = () => undefined;

/** The least time between two lists drawn in the kitchen window: a tablet's poll. */
export const WINDOW_DRAW_MS = 3000;

type ListMessage =
  | ({ ok: true; base: string } & KitchenListAnswer<KitchenTicket>)
  | { ok: false; code: string; message: string };

export function windowKitchenClient(
  host: WindowKitchenHost = { listen, emitTo, invoke, shell },
  drawEveryMs = WINDOW_DRAW_MS,
): KitchenClient {
  let mark = "";
  let tickets: KitchenTicket[] = [];
  const pull = () => void host.emitTo("main", "kitchen:pull", { mark }).catch(ignore);
  return {
    subscribe(listener) {
      let stop: (() => void) | null = null;
      let stopped = false;
      let drawnAt = -Infinity;
      let held: ReturnType<typeof setTimeout> | null = null;
      const draw = () => {
        held = null;
        drawnAt = Date.now();
        listener({ ok: true, tickets });
      };
      const take = (message: ListMessage) => {
        if (!message.ok) {
          // The merged tickets wait for the next list.
          if (held) clearTimeout(held);
          held = null;
          return listener(message);
        }
        if (!message.full && message.base !== mark) return pull();
        tickets = mergeKitchenChanges(tickets, message);
        mark = message.mark;
        if (held) return;
        const wait = drawnAt + drawEveryMs - Date.now();
        if (wait <= 0) draw();
        else held = setTimeout(draw, wait);
      };
      host
        .listen("kitchen:tickets", ({ payload }) => take(payload as ListMessage))
        .then((unlisten) => (stopped ? unlisten() : (stop = unlisten)))
        .catch((error) => console.error("[dafrel] kitchen list not heard", error));
      return () => {
        stopped = true;
        if (held) clearTimeout(held);
        stop?.();
      };
    },
    pull,
    async setStatus(key, status) {
      await host.emitTo("main", "kitchen:set", { key, status });
      await host.invoke("kitchen_refocus").catch(ignore);
    },
    fullscreen: {
      get: async () => (await host.shell("window.is_fullscreen")) === true,
      set: async (on) => host.shell("window.set_fullscreen", { fullscreen: on }),
    },
  };
}

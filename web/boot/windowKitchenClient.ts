// The kitchen window's client: tickets come from the main window's page as window events, marks
// go back the same way, and the keyboard goes back to the main window after each mark. The page
// sends what changed since a mark; a list that does not start from the mark this window holds
// (one was missed) is set aside and the window pulls with its own mark.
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

type ListMessage =
  | ({ ok: true; base: string } & KitchenListAnswer<KitchenTicket>)
  | { ok: false; code: string; message: string };

export function windowKitchenClient(
  host: WindowKitchenHost = { listen, emitTo, invoke, shell },
): KitchenClient {
  let mark = "";
  let tickets: KitchenTicket[] = [];
  const pull = () => void host.emitTo("main", "kitchen:pull", { mark }).catch(ignore);
  return {
    subscribe(listener) {
      let stop: (() => void) | null = null;
      let stopped = false;
      const take = (message: ListMessage) => {
        if (!message.ok) return listener(message);
        if (!message.full && message.base !== mark) return pull();
        tickets = mergeKitchenChanges(tickets, message);
        mark = message.mark;
        listener({ ok: true, tickets });
      };
      host
        .listen("kitchen:tickets", ({ payload }) => take(payload as ListMessage))
        .then((unlisten) => (stopped ? unlisten() : (stop = unlisten)))
        .catch((error) => console.error("[dafrel] kitchen list not heard", error));
      return () => {
        stopped = true;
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

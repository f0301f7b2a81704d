// The kitchen window's client: tickets come from the main window's page as window events, marks
// go back the same way, and the keyboard goes back to the main window after each mark.
import type { KitchenClient, KitchenMessage } from "../app/kitchen/kitchenClient";
import type { HostEvent } from "./bootHost";
import { emitTo, invoke, listen, shell } from "./host";

export interface WindowKitchenHost {
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
  emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  shell(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

const ignore = () => undefined;

export function windowKitchenClient(
  host: WindowKitchenHost = { listen, emitTo, invoke, shell },
): KitchenClient {
  return {
    subscribe(listener) {
      let stop: (() => void) | null = null;
      let stopped = false;
      host
        .listen("kitchen:tickets", ({ payload }) => listener(payload as KitchenMessage))
        .then((unlisten) => (stopped ? unlisten() : (stop = unlisten)))
        .catch((error) => console.error("[dafrel] kitchen list not heard", error));
      return () => {
        stopped = true;
        stop?.();
      };
    },
    pull() {
      host.emitTo("main", "kitchen:pull").catch(ignore);
    },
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

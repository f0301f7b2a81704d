// The kitchen tablet's client: polls the cash desk for the tickets and sends marks back. Each poll
// hands back the mark of the last answer, so the desk sends only the tickets changed since.
import {
  mergeKitchenChanges,
  type KitchenListAnswer,
} from "../../domain/kitchen/kitchenListChanges";
import type { KitchenClient, KitchenMessage } from "../kitchen/kitchenClient";
import { saveLanToken } from "./lanToken";
import { singleFlight } from "./singleFlight";
import { LanError, lanErrorOf, tabletFetch } from "./tabletFetch";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";

export const TABLET_POLL_MS = 3000;

export function lanKitchenClient(onUnpaired: () => void): KitchenClient {
  let listener: ((message: KitchenMessage) => void) | null = null;
  let timer: ReturnType<typeof setInterval> | null = null;
  let mark = "";
  let tickets: KitchenTicket[] = [];

  const pull = singleFlight(async () => {
    try {
      const answer = await tabletFetch<KitchenListAnswer<KitchenTicket>>(
        `/lan/api/kitchen?since=${encodeURIComponent(mark)}`,
      );
      tickets = mergeKitchenChanges(tickets, answer);
      mark = answer.mark;
      listener?.({ ok: true, tickets });
    } catch (error) {
      if (error instanceof LanError && error.code === "UNPAIRED") {
        saveLanToken("");
        onUnpaired();
        return;
      }
      listener?.({ ok: false, ...lanErrorOf(error) });
    }
  });

  const client: KitchenClient = {
    subscribe(next) {
      listener = next;
      if (timer) clearInterval(timer);
      timer = setInterval(() => void pull(), TABLET_POLL_MS);
      return () => {
        listener = null;
        if (timer) clearInterval(timer);
        timer = null;
      };
    },
    pull: () => void pull(),
    async setStatus(key, status) {
      await tabletFetch("/lan/api/kitchen/status", { method: "POST", body: { key, status } });
      void pull();
    },
  };
  if (typeof document !== "undefined" && document.fullscreenEnabled) {
    client.fullscreen = {
      get: async () => document.fullscreenElement !== null,
      set: async (on) => {
        if (on) await document.documentElement.requestFullscreen();
        else if (document.fullscreenElement) await document.exitFullscreen();
      },
    };
  }
  return client;
}

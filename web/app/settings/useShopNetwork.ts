// The shop-network switch both the tables panel and the cashier devices panel show: the stored
// setting first, then the server started or stopped; every panel on the page sees the new state.
import { useCallback, useEffect, useState } from "react";
import type { LanStatus } from "../../boot/bridgeGlobals";
import type { ShopPatch } from "../../backend/shop/shopActions";
import type { AppShop } from "../root/appData";
import type { ToastType } from "../ui/useToast";

const LAN_CHANGED = "dafrel:lan-status";

export interface ShopNetworkWords {
  on: string;
  off: string;
}

export interface ShopNetwork {
  /** False when the program has no shop-network server (the panel shows a note instead). */
  available: boolean;
  enabled: boolean;
  status: LanStatus | null;
  switching: boolean;
  toggle(next: boolean): Promise<void>;
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

export function useShopNetwork(
  shop: AppShop,
  saveShop: (patch: ShopPatch) => Promise<AppShop>,
  notify: (text: string, type?: ToastType) => void,
  words: ShopNetworkWords,
  onStopped: () => void,
): ShopNetwork {
  const lan = typeof window === "undefined" ? undefined : window.dafrelLan;
  const stored = shop.lan_enabled === true;
  const [enabled, setEnabled] = useState(stored);
  const [status, setStatus] = useState<LanStatus | null>(null);
  const [switching, setSwitching] = useState(false);
  useEffect(() => setEnabled(stored), [stored]);

  useEffect(() => {
    if (!lan) return;
    let live = true;
    // The panel shows what it has when the server's state cannot be read.
    lan.info().then(
      (answer) => live && setStatus(answer),
      (error) => console.info("[dafrel] shop network state unread", error),
    );
    const follow = (event: Event) => setStatus((event as CustomEvent<LanStatus>).detail);
    window.addEventListener(LAN_CHANGED, follow);
    return () => {
      live = false;
      window.removeEventListener(LAN_CHANGED, follow);
    };
  }, [lan]);

  const toggle = useCallback(
    async (next: boolean) => {
      setEnabled(next);
      setSwitching(true);
      let saved = false;
      try {
        await saveShop({ lan_enabled: next });
        saved = true;
        if (lan) {
          let answer: LanStatus;
          if (next) answer = await lan.start();
          else {
            await lan.stop();
            answer = await lan.info();
            onStopped();
          }
          window.dispatchEvent(new CustomEvent(LAN_CHANGED, { detail: answer }));
        }
        notify(next ? words.on : words.off, "ok");
      } catch (error) {
        // The server did not follow a stored change: the setting goes back too, or the server
        // would start (or stay off) by itself at the next launch against what the panel shows.
        let shown = !next;
        if (saved) {
          try {
            await saveShop({ lan_enabled: !next });
          } catch (undone) {
            shown = next;
            console.info("[dafrel] shop network setting not put back", undone);
          }
        }
        setEnabled(shown);
        notify(messageOf(error, "تعذّر التشغيل"), "err");
      } finally {
        setSwitching(false);
      }
    },
    [lan, saveShop, notify, words.on, words.off, onStopped],
  );

  return { available: lan !== undefined, enabled, status, switching, toggle };
}

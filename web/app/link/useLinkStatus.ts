import { useCallback, useEffect, useState } from "react";
import type { LinkStatus } from "../../backend/link/linkStatus";
import { desktopCall } from "../../boot/desktopCall";

export const LINK_STATUS_EVERY_MS = 5_000;
export const LINK_CHANGED_EVENT = "dafrel:link-changed";

/**
 * The link's last status while enabled: asked at once, on every link change and every 5 s.
 * A failed ask keeps the last status; the next one is at most 5 s away.
 */
export function useLinkStatus(enabled: boolean) {
  const [status, setStatus] = useState<LinkStatus | null>(null);
  const show = useCallback((next: LinkStatus | null) => setStatus(next), []);

  useEffect(() => {
    if (!enabled) return;
    let alive = true;
    const ask = () => {
      desktopCall("link.status").then(
        (answer) => {
          if (alive) setStatus(answer);
        },
        (error) => console.warn("[dafrel] link status not read", error),
      );
    };
    ask();
    const timer = setInterval(ask, LINK_STATUS_EVERY_MS);
    window.addEventListener(LINK_CHANGED_EVENT, ask);
    return () => {
      alive = false;
      clearInterval(timer);
      window.removeEventListener(LINK_CHANGED_EVENT, ask);
    };
  }, [enabled]);

  return { status, show };
}

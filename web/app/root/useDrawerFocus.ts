// The side navigation drawn as a drawer (on the sales page): closed it takes no focus; opened, its
// first entry has the focus, Tab goes round inside it and Escape closes it, and the focus goes
// back to the button that opened it.
import { type RefObject, useEffect, useRef } from "react";
import { isTabKey, tabStops, wrappedStop } from "../ui/dialogFocus";
import { useEscapeLayer } from "../ui/useEscapeLayer";

export function useDrawerFocus(
  drawer: RefObject<HTMLElement | null>,
  open: boolean,
  close: () => void,
): void {
  const none = useRef<HTMLElement>(null);
  useEscapeLayer(open ? drawer : none, close);
  useEffect(() => {
    const element = drawer.current;
    if (!open || !element) return;
    const active = document.activeElement;
    const opener = active instanceof HTMLElement && active !== document.body ? active : null;
    tabStops(element)[0]?.focus({ preventScroll: true });
    const onTab = (event: KeyboardEvent) => {
      if (!isTabKey(event)) return;
      const next = wrappedStop(tabStops(element), event.shiftKey);
      if (!next) return;
      event.preventDefault();
      next.focus({ preventScroll: true });
    };
    document.addEventListener("keydown", onTab, true);
    return () => {
      document.removeEventListener("keydown", onTab, true);
      const now = document.activeElement;
      const lost = !now || now === document.body || element.contains(now);
      if (lost && opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [drawer, open]);
}

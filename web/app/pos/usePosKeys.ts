// The sales screen's window key listener: each key of the shortcuts table runs its action.
import { type RefObject, useEffect, useRef } from "react";
import { type PosAction, posShortcut } from "./posShortcuts";
import { isTypingTarget } from "../ui/scanWedge";

export type PosKeyActions = Record<PosAction, () => void>;

interface PosKeysDeps {
  searchBox: RefObject<HTMLInputElement | null>;
  /** Read at the key, as the cart is then: the screen may not have drawn a press yet. */
  canPay: () => boolean;
  lastLineCounted: boolean;
  actions: PosKeyActions;
}

export function usePosKeys(deps: PosKeysDeps): void {
  const latest = useRef(deps);
  latest.current = deps;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { searchBox, canPay, lastLineCounted, actions } = latest.current;
      const focused = document.activeElement;
      const emptySearch = focused === searchBox.current && searchBox.current?.value === "";
      const outcome = posShortcut(event, {
        dialogOpen: document.querySelector(".modal-layer") !== null,
        typing: isTypingTarget(focused) && !emptySearch,
        canPay: canPay(),
        lastLineCounted,
      });
      if (outcome.prevent) event.preventDefault();
      if (outcome.action) actions[outcome.action]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

// The keyboard belongs to the dialog on top. When it opens it takes the focus (its element marked
// `data-autofocus`, else its first field, else its first button); Tab and Shift+Tab go round
// inside it; everything beside it is inert, so nothing behind it is reached, clicked or typed
// into. When the last dialog closes the focus goes home (the page's own place, such as the sales
// screen's search box), else back to the control that opened it.
import { type RefObject, useEffect, useLayoutEffect, useRef } from "react";

interface Layer {
  element: HTMLElement;
  /** What had the focus when the layer opened. */
  opener: HTMLElement | null;
}

const layers: Layer[] = [];
/** The elements made inert for the top layer, to give back when it changes. */
let madeInert: HTMLElement[] = [];
let watchers: MutationObserver[] = [];
let homes: Array<() => void> = [];

const FIELDS = "input:not([type=hidden]), select, textarea";
const FOCUSABLE =
  "a[href], button, input:not([type=hidden]), select, textarea, [tabindex], [contenteditable=true]";

function shown(element: HTMLElement): boolean {
  if (element.closest("[hidden], [inert]")) return false;
  // An element that lays out nothing (display none, or a closed ancestor) takes no focus; a page
  // without layout (the unit tests' document) reports no boxes for anything and counts all shown.
  return element.getClientRects().length > 0 || document.body.getClientRects().length === 0;
}

function canFocus(element: HTMLElement): boolean {
  return !(element as HTMLButtonElement).disabled && shown(element);
}

/** The elements Tab stops at inside `root`, in order. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.tabIndex >= 0 && canFocus(element),
  );
}

/** Where the focus goes when a layer opens. */
function firstFocus(root: HTMLElement): HTMLElement | null {
  const marked = root.querySelector<HTMLElement>("[data-autofocus]");
  if (marked && canFocus(marked)) return marked;
  const field = [...root.querySelectorAll<HTMLElement>(FIELDS)].find(canFocus);
  return field ?? tabStops(root)[0] ?? null;
}

function focusInside(root: HTMLElement): void {
  const target = firstFocus(root);
  if (target) {
    target.focus();
    return;
  }
  if (!root.hasAttribute("tabindex")) root.tabIndex = -1;
  root.focus();
}

/** The layer drawn on top: the last open one in document order. */
function topLayer(): Layer | null {
  let top: Layer | null = null;
  for (const layer of layers) {
    if (!layer.element.isConnected) continue;
    if (
      !top ||
      top.element.compareDocumentPosition(layer.element) & Node.DOCUMENT_POSITION_FOLLOWING
    ) {
      top = layer;
    }
  }
  return top;
}

// A live region beside a dialog still speaks: a toast said while it is open is heard.
const staysLive = (element: Element) => element.matches("[aria-live], [role=status], [role=alert]");

function giveBack(): void {
  for (const element of madeInert) element.inert = false;
  madeInert = [];
  for (const watcher of watchers) watcher.disconnect();
  watchers = [];
}

let queued = false;
/** Elements drawn beside the top layer after it opened are made inert too. */
function applySoon(): void {
  if (queued) return;
  queued = true;
  queueMicrotask(() => {
    queued = false;
    apply();
  });
}

function apply(): void {
  giveBack();
  const top = topLayer();
  if (!top) return;
  for (
    let node: HTMLElement = top.element;
    node.parentElement && node !== document.body;
    node = node.parentElement
  ) {
    const parent = node.parentElement;
    for (const sibling of Array.from(parent.children)) {
      if (sibling === node || !(sibling instanceof HTMLElement)) continue;
      if (sibling.inert || staysLive(sibling)) continue;
      sibling.inert = true;
      madeInert.push(sibling);
    }
    if (typeof MutationObserver === "function") {
      const watcher = new MutationObserver(applySoon);
      watcher.observe(parent, { childList: true });
      watchers.push(watcher);
    }
  }
}

/**
 * Tab or Shift+Tab without other modifiers. Shift+Tab may come as an unnamed key (its X key
 * symbol missing from the keyboard map) that still carries the Tab key's code.
 */
export function isTabKey(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");
}

/**
 * Where Tab (or Shift+Tab) must go to stay inside these stops: round to the other end from the
 * last (or first) one, or to the first from outside them; null where the browser's own step stays.
 */
export function wrappedStop(stops: HTMLElement[], backwards: boolean): HTMLElement | null {
  const at = stops.indexOf(document.activeElement as HTMLElement);
  if (backwards) return at <= 0 ? (stops[stops.length - 1] ?? null) : null;
  return at < 0 || at === stops.length - 1 ? (stops[0] ?? null) : null;
}

/** Tab and Shift+Tab go round inside the top layer. */
function onTab(event: KeyboardEvent): void {
  if (!isTabKey(event)) return;
  const top = topLayer();
  if (!top) return;
  const stops = tabStops(top.element);
  const next = wrappedStop(stops, event.shiftKey);
  if (stops.length === 0) {
    event.preventDefault();
    focusInside(top.element);
  } else if (next) {
    event.preventDefault();
    next.focus();
  }
}

function focusLost(): boolean {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected;
}

function open(layer: Layer): () => void {
  if (layers.length === 0) document.addEventListener("keydown", onTab, true);
  layers.push(layer);
  apply();
  if (topLayer() === layer && !layer.element.contains(document.activeElement)) {
    focusInside(layer.element);
  }
  return () => close(layer);
}

function close(layer: Layer): void {
  const wasTop = topLayer() === layer || !layer.element.isConnected;
  const index = layers.indexOf(layer);
  if (index >= 0) layers.splice(index, 1);
  if (layers.length === 0) document.removeEventListener("keydown", onTab, true);
  apply();
  if (!wasTop) return;
  // The layer may still be in the page while it closes, and the focus in it.
  const lost = () => focusLost() || layer.element.contains(document.activeElement);
  if (!lost()) return;
  const { opener } = layer;
  const openerUsable = opener !== null && opener.isConnected && canFocus(opener);
  const below = topLayer();
  if (below) {
    if (openerUsable && below.element.contains(opener)) opener.focus();
    else focusInside(below.element);
    return;
  }
  homes[homes.length - 1]?.();
  // A home that takes no focus (a touch screen's, where a field would raise the keyboard).
  if (lost() && openerUsable) opener.focus();
}

/** Holds the keyboard in the element while it is on screen (see the head of this file). */
export function useDialogFocus(element: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const current = element.current;
    if (!current) return;
    const active = document.activeElement;
    return open({
      element: current,
      opener: active instanceof HTMLElement && active !== document.body ? active : null,
    });
  }, [element]);
}

/**
 * The page's home for the focus: where it goes when the last dialog closes, and when the control
 * inside `root` that had it goes away (removed or disabled: a table's chip, the send button, a
 * removed line) while no dialog is open and the window has the keyboard. A focus let go on
 * purpose (a click on the page's empty space) stays where it went.
 */
export function useFocusHome(root: RefObject<HTMLElement | null>, home: () => void): void {
  const latest = useRef(home);
  latest.current = home;
  useEffect(() => {
    const goHome = () => latest.current();
    homes = [...homes, goHome];
    const element = root.current;
    let last: HTMLElement | null = null;
    const onFocusIn = (event: FocusEvent) => {
      last = event.target instanceof HTMLElement ? event.target : null;
    };
    let checking = false;
    const check = () => {
      if (checking) return;
      checking = true;
      setTimeout(() => {
        checking = false;
        const gone = last !== null && (!last.isConnected || (last as HTMLButtonElement).disabled);
        if (!gone || layers.length > 0 || !focusLost() || !document.hasFocus()) return;
        last = null;
        goHome();
      }, 0);
    };
    const watcher =
      element && typeof MutationObserver === "function" ? new MutationObserver(check) : null;
    watcher?.observe(element!, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ["disabled"],
    });
    element?.addEventListener("focusin", onFocusIn);
    return () => {
      homes = homes.filter((entry) => entry !== goHome);
      watcher?.disconnect();
      element?.removeEventListener("focusin", onFocusIn);
    };
  }, [root]);
}

/** A dialog is on screen (a layer holds the keyboard). */
export function dialogHoldsFocus(): boolean {
  return layers.some((layer) => layer.element.isConnected);
}

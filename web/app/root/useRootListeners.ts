// The page-level listeners of the root: the debounced reload, receipt capture, reload keys and
// the events other parts of the program send.
import { useEffect, useRef } from "react";
import type { Session } from "../signin/localSession";
import { blockReloadKey, createReceiptCapture } from "./receiptCapture";

export const REFRESH_DEBOUNCE_MS = 2500;
export const LINKED_REFRESH_EVERY_MS = 60_000;

/** "dafrel:sales-changed" and "dafrel:link-changed" restart one timer; a linked till also ticks. */
export function useDebouncedRefresh(
  session: Session | null,
  desktop: boolean,
  refreshAll: () => unknown,
): void {
  const refresh = useRef(refreshAll);
  useEffect(() => {
    refresh.current = refreshAll;
  });
  useEffect(() => {
    if (!session || !desktop) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const restart = () => {
      clearTimeout(timer);
      timer = setTimeout(() => void refresh.current(), REFRESH_DEBOUNCE_MS);
    };
    window.addEventListener("dafrel:sales-changed", restart);
    window.addEventListener("dafrel:link-changed", restart);
    const interval = session.merchant._linked
      ? setInterval(restart, LINKED_REFRESH_EVERY_MS)
      : undefined;
    return () => {
      clearTimeout(timer);
      clearInterval(interval);
      window.removeEventListener("dafrel:sales-changed", restart);
      window.removeEventListener("dafrel:link-changed", restart);
    };
  }, [session, desktop]);
}

/** Outside the sales page a scanned receipt code opens the sales page with that invoice. */
export function useReceiptCapture(active: boolean, onCode: (code: string) => void): void {
  const handler = useRef(onCode);
  useEffect(() => {
    handler.current = onCode;
  });
  useEffect(() => {
    if (!active) return;
    const capture = createReceiptCapture((code) => handler.current(code));
    window.addEventListener("keydown", capture, true);
    return () => window.removeEventListener("keydown", capture, true);
  }, [active]);
}

export function useReloadBlock(desktop: boolean): void {
  useEffect(() => {
    if (!desktop) return;
    window.addEventListener("keydown", blockReloadKey, true);
    return () => window.removeEventListener("keydown", blockReloadKey, true);
  }, [desktop]);
}

/** A listener on the page's window for the root's whole life. */
export function useWindowEvent(name: string, listener: (event: Event) => void): void {
  const latest = useRef(listener);
  useEffect(() => {
    latest.current = listener;
  });
  useEffect(() => {
    const call = (event: Event) => latest.current(event);
    window.addEventListener(name, call);
    return () => window.removeEventListener(name, call);
  }, [name]);
}

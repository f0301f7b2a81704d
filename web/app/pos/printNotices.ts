// Receipts that did not print, and drawers that did not open, told after their sale's moment:
// each names its invoice and stays beside the sales screen until its user reprints or dismisses
// it, so it never takes the place of the current sale's own toast. Kept per user, as the cart is.
import { useSyncExternalStore } from "react";

export interface PrintNotice {
  id: number;
  invoiceId: string;
  text: string;
  /** The drawer did not open (else the receipt did not print). */
  drawer: boolean;
}

const NONE: readonly PrintNotice[] = [];
const notices = new Map<string, readonly PrintNotice[]>();
const listeners = new Set<() => void>();
let lastId = 0;

function change(userKey: string, next: readonly PrintNotice[]): void {
  if (next.length > 0) notices.set(userKey, next);
  else notices.delete(userKey);
  for (const listener of listeners) listener();
}

export function addPrintNotice(userKey: string, notice: Omit<PrintNotice, "id">): void {
  change(userKey, [...(notices.get(userKey) ?? NONE), { ...notice, id: ++lastId }]);
}

export function dropPrintNotice(userKey: string, id: number): void {
  change(
    userKey,
    (notices.get(userKey) ?? NONE).filter((notice) => notice.id !== id),
  );
}

export function dropAllPrintNotices(userKey: string): void {
  change(userKey, NONE);
}

export function usePrintNotices(userKey: string): readonly PrintNotice[] {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => notices.get(userKey) ?? NONE,
  );
}

/** Tests start each case with nothing to tell. */
export function forgetPrintNotices(): void {
  notices.clear();
}

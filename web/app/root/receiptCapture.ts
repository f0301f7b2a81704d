// A scanner types a receipt code in a burst and ends it with Enter; a person types slower.
import { parseInvoiceCode } from "../../domain/sales/invoiceCode";

/** Keys further apart than this start a new code. */
export const SCANNER_KEY_GAP_MS = 80;

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  preventDefault(): void;
  stopPropagation(): void;
}

/** A keydown handler that hands each recognised receipt code to `onCode` and takes its Enter. */
export function createReceiptCapture(onCode: (code: string) => void) {
  let value = "";
  let lastAt = Number.NEGATIVE_INFINITY;
  return (event: KeyLike & { timeStamp: number }): void => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === "Enter") {
      const parsed = parseInvoiceCode(value);
      value = "";
      if (!parsed) return;
      event.preventDefault();
      event.stopPropagation();
      onCode(parsed.code);
      return;
    }
    if ([...event.key].length !== 1) return;
    // When the key was pressed: a busy page gets round to a burst's keys far apart.
    const at = event.timeStamp;
    if (at - lastAt > SCANNER_KEY_GAP_MS) value = "";
    value += event.key;
    lastAt = at;
  };
}

/** Reloading would sign the cashier out; the keys that reload do nothing on the desktop. */
export function blockReloadKey(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "preventDefault">,
): void {
  if (
    event.key === "F5" ||
    ((event.ctrlKey || event.metaKey) && (event.key === "r" || event.key === "R"))
  ) {
    event.preventDefault();
  }
}

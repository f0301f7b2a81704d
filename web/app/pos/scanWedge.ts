// A scanner that types like a keyboard sends its characters in a burst and ends with Enter; a
// person types slower. Bursts are scans wherever the focus is, outside text fields.
import type { KeyLike } from "../root/receiptCapture";

/** Characters of one scan arrive at most this far apart. */
export const SCAN_KEY_GAP_MS = 80;
/** A burst is forgotten this long after its last character. */
export const SCAN_FORGET_MS = 180;
export const SCAN_MIN_LENGTH = 3;

export interface WedgeKey extends KeyLike {
  target: EventTarget | null;
}

/** Text fields, text areas, selection lists and editable elements keep their own keys. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== "string") return false;
  const element = target as HTMLElement;
  const tag = element.tagName.toLowerCase();
  if (tag === "textarea" || tag === "select") return true;
  if (element.isContentEditable) return true;
  if (tag !== "input") return false;
  const type = ((element as HTMLInputElement).type || "text").toLowerCase();
  return ![
    "button",
    "submit",
    "reset",
    "checkbox",
    "radio",
    "range",
    "color",
    "file",
    "image",
  ].includes(type);
}

export interface WedgeClock {
  now(): number;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

const realClock: WedgeClock = {
  now: () => performance.now(),
  setTimer: (run, ms) => setTimeout(run, ms),
  clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

/** A capture-phase keydown handler that hands each scanned code to `onScan`. */
export function createScanWedge(onScan: (code: string) => void, clock: WedgeClock = realClock) {
  let buffer = "";
  let lastAt = Number.NEGATIVE_INFINITY;
  let timer: unknown = null;
  return (event: WedgeKey): void => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (isTypingTarget(event.target)) return;
    if (event.key === "Enter") {
      const code = buffer.trim();
      buffer = "";
      if (code.length < SCAN_MIN_LENGTH) return;
      event.preventDefault();
      event.stopPropagation();
      onScan(code);
      return;
    }
    if ([...event.key].length !== 1) return;
    const at = clock.now();
    const starts = at - lastAt > SCAN_KEY_GAP_MS;
    buffer = starts ? event.key : buffer + event.key;
    lastAt = at;
    if (timer !== null) clock.clearTimer(timer);
    timer = clock.setTimer(() => {
      buffer = "";
      timer = null;
    }, SCAN_FORGET_MS);
    // A lone + or - is the quantity shortcut; inside a scan no character acts as a shortcut.
    if (starts && (event.key === "+" || event.key === "-")) return;
    event.stopPropagation();
  };
}

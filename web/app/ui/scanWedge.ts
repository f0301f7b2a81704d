// A scanner that types like a keyboard sends its characters in a burst and ends with Enter; a
// person types slower. The keys' own times (when each was pressed, not when the page got round to
// it) tell the two apart, so a busy page never splits a scan. A scan is taken wherever the focus
// is: the keys meant for a field wait until they are known to be typing, so a scan's characters
// never reach the field.
import type { KeyLike } from "../root/receiptCapture";

/** Characters of one scan are pressed at most this far apart. */
export const SCAN_KEY_GAP_MS = 80;
/** A scan's Enter comes at most this long after its last character. */
export const SCAN_FORGET_MS = 180;
export const SCAN_MIN_LENGTH = 3;

export interface WedgeKey extends KeyLike {
  target: EventTarget | null;
  /** When the key was pressed, on the page's clock. */
  timeStamp: number;
  /** An input method is composing a character: its keys are its own. */
  isComposing?: boolean;
}

/** Text fields, text areas, selection lists and editable elements. */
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

type TextField = HTMLInputElement | HTMLTextAreaElement;
type KeptField = TextField | HTMLSelectElement;

/** A field whose keys the wedge can hold back and hand over: a text input, text area or list. */
export function isKeptField(target: EventTarget | null): target is KeptField {
  return isTypingTarget(target) && !(target as HTMLElement).isContentEditable;
}

const isSelect = (field: KeptField): field is HTMLSelectElement =>
  field.tagName.toLowerCase() === "select";

/** A list picks the first entry that starts with the keys, as typing into it does. */
function pickInto(list: HTMLSelectElement, text: string): void {
  if (!list.isConnected || list.disabled) return;
  const typed = text.toLowerCase();
  const index = [...list.options].findIndex((option) =>
    option.text.trim().toLowerCase().startsWith(typed),
  );
  if (index < 0 || index === list.selectedIndex) return;
  list.selectedIndex = index;
  list.dispatchEvent(new Event("change", { bubbles: true }));
}

// Modifiers a scanner presses with its characters (Shift for capitals) leave the burst as it is;
// any other key that is no character (an arrow, Tab, an unidentified key) hands the held keys over.
const IGNORED_KEYS = new Set([
  "Shift",
  "Control",
  "Alt",
  "AltGraph",
  "Meta",
  "CapsLock",
  "NumLock",
]);

/**
 * Sent to a text field (detail: its text once the keys held for it are typed; its own text when
 * they were a scan), so a screen can follow typing before the keys are known to be typing.
 */
export const HELD_KEYS_EVENT = "dafrel:held-keys";

/** Where typed text goes: the selection, else the caret, else the end. */
function caretOf(field: TextField): [number, number] {
  const end = field.value.length;
  try {
    const start = field.selectionStart ?? end;
    return [start, field.selectionEnd ?? start];
  } catch {
    // Fields without a selection take the text at the end.
    return [end, end];
  }
}

function tellHeld(field: KeptField, keys: string): void {
  if (isSelect(field)) return;
  const [start, finish] = caretOf(field);
  const text = field.value.slice(0, start) + keys + field.value.slice(finish);
  field.dispatchEvent(new CustomEvent(HELD_KEYS_EVENT, { detail: text }));
}

/** Writes text at the field's caret as typing would, so the screen's own handlers see it. */
function typeInto(field: TextField, text: string): void {
  if (!field.isConnected || field.disabled || field.readOnly) return;
  const [start, finish] = caretOf(field);
  field.setRangeText(text, start, finish);
  try {
    field.setSelectionRange(start + text.length, start + text.length);
  } catch {
    // As above.
  }
  field.dispatchEvent(
    new InputEvent("input", { bubbles: true, data: text, inputType: "insertText" }),
  );
}

/** Puts a field's text back as it was, through the same event typing sends. */
function putBack(field: TextField, value: string): void {
  if (!field.isConnected || field.value === value) return;
  const prototype =
    field.tagName.toLowerCase() === "textarea"
      ? HTMLTextAreaElement.prototype
      : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(field, value);
  field.dispatchEvent(
    new InputEvent("input", { bubbles: true, inputType: "insertReplacementText" }),
  );
}

export interface WedgeTimer {
  set(run: () => void, ms: number): unknown;
  clear(timer: unknown): void;
}

const realTimer: WedgeTimer = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

export interface WedgeOptions {
  /** A scan ended by Enter with the focus on `target`; false leaves the Enter to go on. */
  onScan: (code: string, target: EventTarget | null) => boolean;
  /** The fields whose keys wait until they are known to be typing. */
  holds: (target: EventTarget | null) => boolean;
  timer?: WedgeTimer;
}

/** A capture-phase keydown handler that hands each scanned code to `onScan`. */
export function createScanWedge({ onScan, holds, timer = realTimer }: WedgeOptions) {
  let burst = "";
  let lastAt = Number.NEGATIVE_INFINITY;
  /** Characters kept back from the fields they were typed into, in order. */
  let held: { key: string; field: KeptField }[] = [];
  let releaseTimer: unknown = null;
  /** A field that got characters of the running burst before its end was known, and its text before. */
  let written: { field: TextField; before: string } | null = null;

  /** The characters held are typing: each goes to its field, in order. */
  const release = () => {
    if (releaseTimer !== null) timer.clear(releaseTimer);
    releaseTimer = null;
    const keys = held;
    held = [];
    for (const { key, field } of keys) {
      if (!isSelect(field)) typeInto(field, key);
    }
    const lists = new Set(keys.map(({ field }) => field).filter(isSelect));
    for (const list of lists) {
      pickInto(
        list,
        keys
          .filter(({ field }) => field === list)
          .map(({ key }) => key)
          .join(""),
      );
    }
  };

  /** The timer may run before keys of the same burst that still wait in the page's queue. */
  const releaseLate = () => {
    releaseTimer = null;
    const first = held[0];
    if (first && !isSelect(first.field) && written === null)
      written = { field: first.field, before: first.field.value };
    release();
  };

  return (event: WedgeKey): void => {
    if (IGNORED_KEYS.has(event.key)) return;
    if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) {
      release();
      return;
    }
    const at = event.timeStamp;
    if (event.key === "Enter") {
      const code = burst.trim();
      const inTime = at - lastAt <= SCAN_FORGET_MS;
      const undo = written;
      burst = "";
      lastAt = Number.NEGATIVE_INFINITY;
      written = null;
      if (!inTime || [...code].length < SCAN_MIN_LENGTH || !onScan(code, event.target)) {
        release();
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      if (releaseTimer !== null) timer.clear(releaseTimer);
      releaseTimer = null;
      const dropped = new Set(held.map(({ field }) => field));
      held = [];
      if (undo) putBack(undo.field, undo.before);
      for (const field of dropped) tellHeld(field, "");
      return;
    }
    if ([...event.key].length !== 1) {
      release();
      return;
    }
    const starts = at - lastAt > SCAN_KEY_GAP_MS;
    if (starts) {
      release();
      written = null;
      burst = "";
    }
    burst += event.key;
    lastAt = at;
    // A lone + or - is the quantity shortcut or typed; inside a scan no character acts as one.
    if (starts && (event.key === "+" || event.key === "-")) return;
    const { target } = event;
    if (isKeptField(target) && holds(target)) {
      event.preventDefault();
      event.stopPropagation();
      held.push({ key: event.key, field: target });
      if (releaseTimer !== null) timer.clear(releaseTimer);
      releaseTimer = timer.set(releaseLate, SCAN_KEY_GAP_MS);
      tellHeld(
        target,
        held
          .filter(({ field }) => field === target)
          .map(({ key }) => key)
          .join(""),
      );
      return;
    }
    if (!isTypingTarget(target)) event.stopPropagation();
  };
}

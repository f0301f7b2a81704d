// A scanner types into the focused search box like a keyboard, only faster. Its burst is a code
// of its own: whatever the box held around it (a failed code, half a name) is not part of it.
import { SCAN_KEY_GAP_MS, SCAN_MIN_LENGTH } from "./scanWedge";

export interface FieldKey {
  key: string;
  /** The field as it stands before the key lands. */
  value: string;
  selectionStart: number | null;
  selectionEnd: number | null;
}

/** Watches the keys of one text field; `codeAt` answers the text Enter submits. */
export function createSearchBurst(now: () => number = () => performance.now()) {
  let lastAt = Number.NEGATIVE_INFINITY;
  let before = "";
  let after = "";
  let length = 0;
  return {
    key(event: FieldKey): void {
      if ([...event.key].length !== 1) return;
      const at = now();
      if (at - lastAt > SCAN_KEY_GAP_MS) {
        const start = event.selectionStart ?? event.value.length;
        const end = event.selectionEnd ?? start;
        before = event.value.slice(0, start);
        after = event.value.slice(end);
        length = 0;
      }
      length += 1;
      lastAt = at;
    },
    /** The burst alone when Enter ends a scan; else the field's whole text. */
    codeAt(value: string): string {
      const burst = now() - lastAt <= SCAN_KEY_GAP_MS && length >= SCAN_MIN_LENGTH;
      lastAt = Number.NEGATIVE_INFINITY;
      if (!burst || !value.startsWith(before) || !value.endsWith(after)) return value;
      const code = value.slice(before.length, value.length - after.length);
      return code.length >= SCAN_MIN_LENGTH ? code : value;
    },
  };
}

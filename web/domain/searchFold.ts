/**
 * The one form every search compares texts in, the typed text and the searched one alike: a
 * cashier types without marks and writes hamza loosely, and a phone or a code in either kind of
 * digits. Marks and tatweel are dropped; أ إ آ ٱ become ا, ة ه, ى and ئ ي, ؤ و; Arabic-Indic and
 * Eastern Arabic-Indic digits become 0–9; letters lose their case. Nothing else changes, so the
 * texts shown stay as stored and only what is compared is folded.
 */

// Per UTF-16 unit of the Arabic block: 0 keeps it, DROP removes it, anything else replaces it.
const DROP = 0xffff;
const FIRST = 0x0600;
const ARABIC = new Uint16Array(0x100);
const unitOf = (char: string) => char.charCodeAt(0);

// Harakat, shadda, sukun, hamza and madda above and below; the superscript alef; tatweel.
for (let unit = 0x064b; unit <= 0x065f; unit++) ARABIC[unit - FIRST] = DROP;
ARABIC[0x0670 - FIRST] = DROP;
ARABIC[0x0640 - FIRST] = DROP;
for (const [letters, into] of [
  ["أإآٱ", "ا"],
  ["ة", "ه"],
  ["ىئ", "ي"],
  ["ؤ", "و"],
]) {
  for (const letter of letters) ARABIC[unitOf(letter) - FIRST] = unitOf(into);
}
for (let digit = 0; digit < 10; digit++) {
  ARABIC[0x0660 + digit - FIRST] = unitOf("0") + digit;
  ARABIC[0x06f0 + digit - FIRST] = unitOf("0") + digit;
}

// Any unit the table changes.
const FOLDABLE = new RegExp(
  `[${Array.from(ARABIC.keys())
    .filter((at) => ARABIC[at] !== 0)
    .map((at) => `\\u${(FIRST + at).toString(16).padStart(4, "0")}`)
    .join("")}]`,
);

/** The text in its search form; a list's texts are folded once per load, not at each key. */
export function foldForSearch(text: string): string {
  // Most texts (codes, phones, plain names) hold nothing to fold: one scan, then the case.
  if (!FOLDABLE.test(text)) return text.toLowerCase();
  let folded = "";
  let keptFrom = 0;
  for (let at = 0; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    const into = unit >= FIRST && unit < FIRST + ARABIC.length ? ARABIC[unit - FIRST] : 0;
    if (into === 0) continue;
    folded += text.slice(keptFrom, at);
    if (into !== DROP) folded += String.fromCharCode(into);
    keptFrom = at + 1;
  }
  return (folded + text.slice(keptFrom)).toLowerCase();
}

/** The typed text a search looks for: folded and trimmed; "" lists everything. */
export function searchNeedle(typed: string): string {
  return foldForSearch(typed).trim();
}

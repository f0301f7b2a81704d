// Text kept in its own direction inside a sentence of the other: a path, a day, a phone number or
// a quantity read left to right in an Arabic line, and a number with its Arabic unit kept together.

/** `text` read left to right wherever it stands. */
export function leftToRight(text: string): string {
  return `\u2066${text}\u2069`;
}

/** `text` read right to left wherever it stands. */
export function rightToLeft(text: string): string {
  return `\u2067${text}\u2069`;
}

// Digits broken by spaces or signs: "0944 123 456", "+963 11 222 3333", "(011) 222-3333",
// "10 - 20", "09:00 - 23:00". Right to left, the bidirectional algorithm puts such groups in the
// other order, so a number dialled as shown would be wrong. One group ("1,500", "2026/12/13",
// "12:30:45") already reads in order and is left alone.
const GROUP = String.raw`\d(?:[\d,.]*\d)?`;
const BROKEN_NUMBER = new RegExp(
  String.raw`[+(]?${GROUP}\)?(?:[ \u00A0\-–/:]+\(?${GROUP}\)?)+`,
  "g",
);
const BREAKS_ORDER = /[ \u00A0+()–]/;

/** Free text a user wrote, each number in it broken by spaces or signs kept left to right. */
export function numbersInOrder(text: string): string {
  return text.replace(BROKEN_NUMBER, (run) => (BREAKS_ORDER.test(run) ? leftToRight(run) : run));
}

// The engine's canvas draws isolates as if they were not there (a phone kept left to right comes
// out reversed in a right-to-left line) but keeps embeddings, which act the same on one line.
const EMBEDDINGS: Readonly<Record<string, string>> = {
  "\u2066": "\u202A",
  "\u2067": "\u202B",
  "\u2069": "\u202C",
};

/** `text` for the canvas: each isolate made the embedding the canvas keeps. */
export function embedded(text: string): string {
  return text.replace(/[\u2066\u2067\u2069]/g, (mark) => EMBEDDINGS[mark]!);
}

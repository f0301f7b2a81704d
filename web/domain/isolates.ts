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

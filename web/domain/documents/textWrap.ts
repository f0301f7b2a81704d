/** Wrapping text into lines no wider than a column, for documents drawn on a canvas. */

/** Letters as a reader sees them: a letter with its marks, an emoji with its joiners, stay whole. */
export function graphemes(text: string): string[] {
  if (typeof Intl.Segmenter !== "function") return Array.from(text);
  const segmenter = new Intl.Segmenter(undefined, { granularity: "grapheme" });
  return Array.from(segmenter.segment(text), (part) => part.segment);
}

/**
 * How many of the letters, from the first, make the longest beginning that fits; at least one,
 * so a letter wider than the column still moves the text on.
 */
function fittingCount(
  letters: readonly string[],
  maxWidth: number,
  width: (text: string) => number,
): number {
  const fits = (count: number) => width(letters.slice(0, count).join("")) <= maxWidth;
  // Doubling first keeps a long word's measurements as short as its pieces.
  let low = 1;
  let high = 2;
  while (high <= letters.length && fits(high)) {
    low = high;
    high *= 2;
  }
  high = Math.min(high, letters.length + 1);
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (fits(middle)) low = middle;
    else high = middle;
  }
  return low;
}

/** A word wider than the column in pieces that each fit; each piece is drawn, and shaped, alone. */
export function breakWord(
  word: string,
  maxWidth: number,
  width: (text: string) => number,
): string[] {
  const pieces: string[] = [];
  let letters = graphemes(word);
  while (letters.length > 0) {
    const count = fittingCount(letters, maxWidth, width);
    pieces.push(letters.slice(0, count).join(""));
    letters = letters.slice(count);
  }
  return pieces;
}

/**
 * Words split at white space and packed greedily; a word that does not fit on a line of its own
 * is broken between letters. An empty text gives one empty line.
 */
export function wrapText(
  text: string,
  maxWidth: number,
  width: (text: string) => number,
): string[] {
  const words = text.split(/\s+/).filter((word) => word !== "");
  const lines: string[] = [];
  let line = "";
  for (const word of words) {
    const longer = line ? `${line} ${word}` : word;
    if (width(longer) <= maxWidth) {
      line = longer;
      continue;
    }
    if (line) lines.push(line);
    const pieces = width(word) <= maxWidth ? [word] : breakWord(word, maxWidth, width);
    lines.push(...pieces.slice(0, -1));
    line = pieces[pieces.length - 1];
  }
  lines.push(line);
  return lines;
}

// More letters than any line of the narrowest glyphs holds: wrapping a bounded beginning of a very
// long text gives the same first lines as wrapping all of it.
const LETTERS_A_LINE = 200;
export const ELLIPSIS = "…";

/** `line` shortened, letter by letter from its end, until it fits with "…" after it. */
function endedWithEllipsis(line: string, maxWidth: number, width: (text: string) => number) {
  const letters = graphemes(line.trimEnd());
  while (letters.length > 0 && width(letters.join("") + ELLIPSIS) > maxWidth) letters.pop();
  return letters.join("").trimEnd() + ELLIPSIS;
}

/**
 * As `wrapText`, but at most `maxLines` lines: a text that needs more ends its last kept line with
 * "…". A stored name or note of any length takes a bounded room on paper, and a bounded work.
 */
export function boundedLines(
  text: string,
  maxLines: number,
  maxWidth: number,
  width: (text: string) => number,
): string[] {
  const room = (maxLines + 1) * LETTERS_A_LINE;
  const cut = text.length > room;
  const lines = wrapText(cut ? text.slice(0, room) : text, maxWidth, width);
  if (lines.length <= maxLines && !cut) return lines;
  const kept = lines.slice(0, maxLines);
  kept[kept.length - 1] = endedWithEllipsis(kept[kept.length - 1], maxWidth, width);
  return kept;
}

/** Limits on texts people type count characters as people see them: code points, not UTF-16 units. */

// An older phone's browser may lack the grapheme splitter; it then cuts between code points.
const graphemes =
  typeof Intl.Segmenter === "function"
    ? new Intl.Segmenter(undefined, { granularity: "grapheme" })
    : null;

/**
 * The text cut to at most `max` code points, and only between the characters a reader sees: an
 * emoji made of several code points (a flag, a family, a skin tone) is kept whole or left out,
 * never halved.
 */
export function cutToCodePoints(text: string, max: number): string {
  if (text.length <= max) return text;
  const pieces = graphemes
    ? Array.from(graphemes.segment(text), (piece) => piece.segment)
    : Array.from(text);
  let kept = "";
  let count = 0;
  for (const piece of pieces) {
    count += Array.from(piece).length;
    if (count > max) break;
    kept += piece;
  }
  return kept;
}

/** Limits on texts people type count characters as people see them: code points, not UTF-16 units. */

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/**
 * The text cut to at most `max` code points, and only between the characters a reader sees: an
 * emoji made of several code points (a flag, a family, a skin tone) is kept whole or left out,
 * never halved.
 */
export function cutToCodePoints(text: string, max: number): string {
  if (text.length <= max) return text;
  let kept = "";
  let count = 0;
  for (const { segment } of graphemes.segment(text)) {
    count += Array.from(segment).length;
    if (count > max) break;
    kept += segment;
  }
  return kept;
}

/** Limits on texts people type count characters as people see them: code points, not UTF-16 units. */

/** The text cut to at most `max` code points, so no emoji is ever split in half. */
export function cutToCodePoints(text: string, max: number): string {
  if (text.length <= max) return text;
  return Array.from(text).slice(0, Math.max(0, max)).join("");
}

/** Which rows of a windowed list a view needs drawn, all rows taken as one height. */

export interface DrawnStretch {
  /** The first row drawn. */
  from: number;
  /** The row after the last one drawn. */
  to: number;
}

/**
 * The rows to draw of `count` rows `rowHeight` pixels tall, for a view `height` pixels tall
 * scrolled `top` pixels down: those in view and `overscan` more on each side; and the row `kept`
 * (the focused one) wherever it is, apart when it is not among them.
 */
export function rowsToDraw(
  count: number,
  rowHeight: number,
  top: number,
  height: number,
  overscan: number,
  kept: number,
): DrawnStretch[] {
  if (count <= 0) return [];
  // A list that got shorter under the view: its end is in view, as the scroll box will show it.
  const shownTop = Math.max(0, Math.min(top, count * rowHeight - height));
  const first = Math.max(0, Math.floor(shownTop / rowHeight) - overscan);
  const to = Math.min(count, Math.floor((shownTop + height) / rowHeight) + 1 + overscan);
  const view = { from: first, to };
  if (kept < 0 || kept >= count || (kept >= first && kept < to)) return [view];
  const alone = { from: kept, to: kept + 1 };
  return kept < first ? [alone, view] : [view, alone];
}

/** Where each row of a windowed list stands, and which rows a view needs drawn. */

export interface DrawnStretch {
  /** The first row drawn. */
  from: number;
  /** The row after the last one drawn. */
  to: number;
}

/**
 * The top of every row and, last, the list's whole height: a measured row counts its own height,
 * the others the measured rows' mean (`guess` before any was measured).
 */
export function rowOffsets(
  keys: readonly string[],
  heights: ReadonlyMap<string, number>,
  guess: number,
): Float64Array {
  let usual = guess;
  if (heights.size > 0) {
    let sum = 0;
    for (const height of heights.values()) sum += height;
    usual = sum / heights.size;
  }
  const offsets = new Float64Array(keys.length + 1);
  for (let index = 0; index < keys.length; index++) {
    offsets[index + 1] = offsets[index] + (heights.get(keys[index]) ?? usual);
  }
  return offsets;
}

/** The row at `y` pixels from the list's top (the last row past its end). */
function rowAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  if (high < 0) return 0;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/**
 * The rows to draw for a view `height` pixels tall scrolled `top` pixels down: those in view and
 * `overscan` more on each side; and the row `kept` (the focused one) wherever it is, apart when
 * it is not among them.
 */
export function rowsToDraw(
  offsets: Float64Array,
  top: number,
  height: number,
  overscan: number,
  kept: number,
): DrawnStretch[] {
  const count = offsets.length - 1;
  if (count <= 0) return [];
  // A list that got shorter under the view: its end is in view, as the scroll box will show it.
  top = Math.max(0, Math.min(top, offsets[count] - height));
  const first = Math.max(0, rowAt(offsets, top) - overscan);
  const to = Math.min(count, rowAt(offsets, top + height) + 1 + overscan);
  const view = { from: first, to };
  if (kept < 0 || kept >= count || (kept >= first && kept < to)) return [view];
  const alone = { from: kept, to: kept + 1 };
  return kept < first ? [alone, view] : [view, alone];
}

import {
  type FocusEvent,
  type ReactNode,
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import { rowsToDraw, type DrawnStretch } from "./windowedRows";

export interface WindowedTable {
  /** The table's head row(s), drawn above the rows and kept in view. */
  head: ReactNode;
  /** How many cells a row has, for the gaps' cells. */
  columns: number;
  className?: string;
}

export interface WindowedListProps<T> {
  items: readonly T[];
  itemKey: (item: T) => string;
  /** A row's cells (inside a `<tr>`) or content (inside an `<li>`). */
  renderRow: (item: T, index: number) => ReactNode;
  /** The row's usual height in pixels, used until drawn rows are measured. */
  rowHeight: number;
  /** The scrolling box's accessible name. */
  label: string;
  className?: string;
  rowClassName?: string;
  /** Drawn as a table with this head; a list otherwise. */
  table?: WindowedTable;
  /** When it changes (a new search), the list starts again from its top. */
  resetKey?: string;
  /** The row scrolled into view when the list opens. */
  startKey?: string | null;
}

// Rows drawn beyond each edge of the view, so a scroll or a Tab reaches a drawn row first.
const OVERSCAN_ROWS = 8;
// Without a layout (tests), the box is taken as this tall.
const UNMEASURED_VIEW_PX = 600;
// The box's greatest height as the style sheet sets it (.windowed-list): a long list fills it, so
// a first drawing sized by it needs no second once the box is measured.
const LEAST_BOX_PX = 320;
const ROOM_ABOVE_BOX_PX = 260;
const likelyViewHeight = () =>
  typeof window === "undefined"
    ? UNMEASURED_VIEW_PX
    : Math.max(LEAST_BOX_PX, window.innerHeight - ROOM_ABOVE_BOX_PX);

/**
 * A long list that draws only the rows in view and a few around them, with gaps standing for the
 * rest, so a catalogue of tens of thousands opens and filters as fast as a short one. The gaps
 * count every row at the drawn rows' mean height, and the rows flow in between, so a taller row
 * never covers another. The row holding the focus stays drawn while scrolled away, so the focus
 * is never lost.
 */
export function WindowedList<T>(props: WindowedListProps<T>) {
  const { items, itemKey, resetKey } = props;
  const scroller = useRef<HTMLDivElement>(null);
  // The drawn rows' heights by key, and their sum, for the mean.
  const heights = useRef({ byKey: new Map<string, number>(), sum: 0 });
  const [rowHeight, setRowHeight] = useState(props.rowHeight);
  const [view, setView] = useState(() => ({ top: 0, height: likelyViewHeight() }));
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const indexOf = (key: string | null | undefined) =>
    key ? items.findIndex((item) => itemKey(item) === key) : -1;

  const readView = useCallback(() => {
    const box = scroller.current;
    if (!box) return;
    const height = box.clientHeight || UNMEASURED_VIEW_PX;
    setView((now) =>
      now.top === box.scrollTop && now.height === height ? now : { top: box.scrollTop, height },
    );
  }, []);

  useLayoutEffect(() => {
    const box = scroller.current;
    if (!box) return;
    readView();
    if (typeof ResizeObserver === "undefined") return;
    const watch = new ResizeObserver(readView);
    watch.observe(box);
    return () => watch.disconnect();
  }, [readView]);

  const opened = useRef(false);
  useLayoutEffect(() => {
    const box = scroller.current;
    if (!box) return;
    const start = opened.current ? -1 : indexOf(props.startKey);
    opened.current = true;
    const top = Math.max(0, start) * rowHeight;
    if (box.scrollTop === top) return;
    box.scrollTop = top;
    readView();
    // Only a new search moves the list; the rest is read at the time.
  }, [resetKey, readView]);

  // A new mean height moves every row: the row at the view's top stays there.
  const laidOutWith = useRef(rowHeight);
  useLayoutEffect(() => {
    const box = scroller.current;
    const before = laidOutWith.current;
    laidOutWith.current = rowHeight;
    if (!box || before === rowHeight || box.scrollTop === 0) return;
    box.scrollTop = (box.scrollTop * rowHeight) / before;
    readView();
  }, [rowHeight, readView]);

  const focusedIndex = indexOf(focusedKey);
  const stretches = rowsToDraw(
    items.length,
    rowHeight,
    view.top,
    view.height,
    OVERSCAN_ROWS,
    focusedIndex,
  );

  // Learn the drawn rows' heights; the gaps follow their mean.
  useLayoutEffect(() => {
    const box = scroller.current;
    if (!box) return;
    const known = heights.current;
    for (const row of box.querySelectorAll<HTMLElement>("[data-row-key]")) {
      const height = row.getBoundingClientRect().height;
      if (height <= 0) continue;
      const key = row.dataset.rowKey!;
      known.sum += height - (known.byKey.get(key) ?? 0);
      known.byKey.set(key, height);
    }
    if (known.byKey.size === 0) return;
    const mean = known.sum / known.byKey.size;
    // Whole pixels: with a half-pixel row height, End stopped short of the last row.
    if (Math.abs(mean - rowHeight) > 0.5) setRowHeight(Math.round(mean));
  });

  // A row leaves the focus's keeping once the focus leaves the list.
  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>("[data-row-key]");
    setFocusedKey(row?.dataset.rowKey ?? null);
  };
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next && event.currentTarget.contains(next)) return;
    // The window going to the background keeps its focused element for its return.
    if (!next && !document.hasFocus()) return;
    setFocusedKey(null);
  };

  const rows = drawnRows(props, stretches, rowHeight);
  const { table } = props;
  return (
    <div
      ref={scroller}
      className="windowed-list"
      tabIndex={0}
      role="region"
      aria-label={props.label}
      onScroll={readView}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {table ? (
        <table className={table.className} aria-rowcount={items.length + 1}>
          <thead>{table.head}</thead>
          <tbody>{rows}</tbody>
        </table>
      ) : (
        <ul className={props.className}>{rows}</ul>
      )}
    </div>
  );
}

function drawnRows<T>(
  props: WindowedListProps<T>,
  stretches: readonly DrawnStretch[],
  rowHeight: number,
): ReactNode[] {
  const { items, itemKey, table, rowClassName, renderRow } = props;
  const out: ReactNode[] = [];
  const gap = (from: number, to: number) => {
    if (to <= from) return;
    const height = (to - from) * rowHeight;
    out.push(
      table ? (
        <tr key={`gap-${from}`} className="windowed-gap" aria-hidden="true">
          <td colSpan={table.columns} style={{ height, padding: 0, border: 0 }} />
        </tr>
      ) : (
        <li key={`gap-${from}`} className="windowed-gap" aria-hidden="true" style={{ height }} />
      ),
    );
  };
  let reached = 0;
  for (const { from, to } of stretches) {
    gap(reached, from);
    for (let index = from; index < to; index++) {
      const key = itemKey(items[index]);
      const content = renderRow(items[index], index);
      out.push(
        table ? (
          <tr key={key} className={rowClassName} data-row-key={key} aria-rowindex={index + 2}>
            {content}
          </tr>
        ) : (
          <li
            key={key}
            className={rowClassName}
            data-row-key={key}
            aria-setsize={items.length}
            aria-posinset={index + 1}
          >
            {content}
          </li>
        ),
      );
    }
    reached = to;
  }
  gap(reached, items.length);
  return out;
}

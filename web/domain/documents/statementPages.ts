/**
 * How a statement is cut into A4 pages at 150 dpi. A row's item lines may run onto the next page
 * (a long invoice is never clipped), and the totals block always gets its full room, on an extra
 * last page when the last rows leave too little.
 */

export const STATEMENT_LAYOUT = {
  width: 1240,
  pageHeight: 1754,
  margin: 72,
  rowHeight: 50,
  itemHeight: 34,
  itemsPadding: 8,
  firstHeader: 300,
  nextHeader: 150,
  tableHead: 56,
  totals: 210,
  footer: 60,
  unpagedEnd: 30,
  noRowsMessage: 90,
} as const;

const L = STATEMENT_LAYOUT;

/** A row, or the part of its item lines that stands on one page. */
export interface RowPiece {
  row: number;
  /** The row's own line (date, label, figures); false on a continuation. */
  head: boolean;
  firstItem: number;
  itemCount: number;
}

export interface PlannedPage {
  pieces: RowPiece[];
  /** The totals block and closing balance stand on this page (the last one). */
  totals: boolean;
}

export function pieceHeight(piece: RowPiece): number {
  const items = piece.itemCount > 0 ? piece.itemCount * L.itemHeight + L.itemsPadding : 0;
  return (piece.head ? L.rowHeight : 0) + items;
}

const sumHeights = (pieces: readonly RowPiece[]) =>
  pieces.reduce((sum, piece) => sum + pieceHeight(piece), 0);

/** Room for rows between the header, the table head and the page number. */
export function pageRoom(pageIndex: number): number {
  const header = pageIndex === 0 ? L.firstHeader : L.nextHeader;
  return L.pageHeight - header - L.tableHead - L.footer;
}

/** The single canvas's height when the statement is not cut into pages. */
export function unpagedHeight(itemCounts: readonly number[]): number {
  const rows = sumHeights(itemCounts.map(wholeRow));
  const empty = itemCounts.length === 0 ? L.noRowsMessage : 0;
  return L.firstHeader + L.tableHead + rows + L.totals + L.unpagedEnd + empty;
}

function wholeRow(itemCount: number, row: number): RowPiece {
  return { row, head: true, firstItem: 0, itemCount };
}

/** Splits the piece so its head and as many item lines as fit stand in `room`; null when none fit. */
function splitToFit(piece: RowPiece, room: number): [RowPiece, RowPiece] | null {
  const fixed = (piece.head ? L.rowHeight : 0) + L.itemsPadding;
  const fit = Math.floor((room - fixed) / L.itemHeight);
  if (fit < 1 || fit >= piece.itemCount) return null;
  return [
    { ...piece, itemCount: fit },
    {
      row: piece.row,
      head: false,
      firstItem: piece.firstItem + fit,
      itemCount: piece.itemCount - fit,
    },
  ];
}

/** The pages of a statement whose rows carry these numbers of item lines (0 without items). */
export function planStatementPages(itemCounts: readonly number[]): PlannedPage[] {
  let remaining = itemCounts.map(wholeRow);
  const pages: PlannedPage[] = [];
  for (;;) {
    const room = pageRoom(pages.length);
    const left = sumHeights(remaining);
    if (left <= room - L.totals) {
      pages.push({ pieces: remaining, totals: true });
      return pages;
    }
    if (left <= room) {
      pages.push({ pieces: remaining, totals: false }, { pieces: [], totals: true });
      return pages;
    }
    const taken: RowPiece[] = [];
    let free = room;
    while (remaining.length > 0) {
      const piece = remaining[0];
      const height = pieceHeight(piece);
      if (height <= free) {
        taken.push(piece);
        remaining = remaining.slice(1);
        free -= height;
        continue;
      }
      // A row that fits a page of its own starts the next page; a taller one is split here.
      if (taken.length > 0 && height <= pageRoom(pages.length + 1)) break;
      const parts = splitToFit(piece, free);
      if (parts) {
        taken.push(parts[0]);
        remaining = [parts[1], ...remaining.slice(1)];
      }
      break;
    }
    pages.push({ pieces: taken, totals: false });
  }
}

/** WebKitGTK draws nothing on a canvas of more pixels than this (a 1240-wide one up to 216,480 high). */
export const MAX_CANVAS_PIXELS = 268_435_456;

/** The refusal of a single picture too tall for the engine; null when it can be drawn. */
export function unpagedImageRefusal(height: number): string | null {
  return L.width * height > MAX_CANVAS_PIXELS
    ? "الكشف أطول من أن يُرسم صورة واحدة. احفظه PDF، فهو يُقسم إلى صفحات."
    : null;
}

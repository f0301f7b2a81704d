import { runPaced, runSteps, type Pace } from "./pace";
import { CellBudget, SHEET_LIMITS } from "./sheetErrors";
import type { SheetRows } from "./sheetRows";
import { cellText } from "./sheetText";

// Scanned with sticky and global expressions from a position, never by building the page: the
// file's markup must not reach the live document. Each search starts where the last one ended,
// so an unclosed tag cannot make the scan go over the text again and again.
const ROW_OPEN = /<tr(?=[\s>/])[^>]*>/gi;
const CELL_OPEN = /<(td|th)(?=[\s>/])([^>]*)>/gi;
const COLSPAN = /colspan\s*=\s*["']?\s*(\d+)/i;
// Characters of markup gone over between two chances to rest.
const CHARS_PER_STEP = 16 * 1024;

function find(pattern: RegExp, text: string, from: number): RegExpExecArray | null {
  pattern.lastIndex = from;
  return pattern.exec(text);
}

function colspanOf(attributes: string): number {
  const match = COLSPAN.exec(attributes);
  const span = match ? Number(match[1]) : 1;
  return Math.min(Math.max(Number.isFinite(span) ? span : 1, 1), SHEET_LIMITS.maxColspan);
}

/** The cells of one row's markup; a cell counts only when closed by its own kind. */
function rowCells(text: string, budget: CellBudget): string[] {
  const cells: string[] = [];
  const closes = { td: /<\/td\s*>/gi, th: /<\/th\s*>/gi };
  const noCloseAfter = { td: -1, th: -1 };
  let at = 0;
  for (;;) {
    const open = find(CELL_OPEN, text, at);
    if (!open) break;
    const kind = open[1].toLowerCase() as "td" | "th";
    const contentStart = open.index + open[0].length;
    const close =
      noCloseAfter[kind] >= 0 && contentStart >= noCloseAfter[kind]
        ? null
        : find(closes[kind], text, contentStart);
    if (!close) {
      noCloseAfter[kind] = contentStart;
      at = contentStart;
      continue;
    }
    const span = colspanOf(open[2]);
    budget.spend(span);
    cells.push(cellText(text.slice(contentStart, close.index)));
    for (let extra = 1; extra < span; extra++) cells.push("");
    at = close.index + close[0].length;
  }
  return cells;
}

/** Every table row of an HTML export, from all tables, in document order. */
export function htmlTableRows(text: string): SheetRows {
  return runSteps(htmlTableSteps(text));
}

/** The same rows, resting whenever the pace is due. */
export function htmlTableRowsPaced(text: string, pace: Pace | null): Promise<SheetRows> {
  return runPaced(htmlTableSteps(text), pace);
}

function* htmlTableSteps(text: string): Generator<number, SheetRows> {
  const rows: SheetRows = [];
  const budget = new CellBudget();
  const rowClose = /<\/tr\s*>/gi;
  let close: RegExpExecArray | null = find(rowClose, text, 0);
  let open = find(ROW_OPEN, text, 0);
  let nextStep = CHARS_PER_STEP;
  while (open) {
    const start = open.index + open[0].length;
    if (start >= nextStep) {
      nextStep = start + CHARS_PER_STEP;
      yield rows.length;
    }
    const next = find(ROW_OPEN, text, start);
    while (close && close.index < start) close = find(rowClose, text, start);
    const end = Math.min(close?.index ?? text.length, next?.index ?? text.length);
    budget.spend(1);
    // Each row's markup is searched on its own, so no search runs past the row.
    rows.push(rowCells(text.slice(start, end), budget));
    open = next;
  }
  return rows;
}

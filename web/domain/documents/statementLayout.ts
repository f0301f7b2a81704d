/**
 * The statement as drawing steps: one canvas as tall as the content, or A4 pages at 150 dpi cut by
 * `planStatementPages` (a long invoice continues on the next page; the totals never overlap the
 * page number).
 */
import { leftToRight, numbersInOrder } from "../isolates";
import { canvasFont, Painter, type DrawnPage, type Measure } from "./drawOps";
import {
  pieceHeight,
  planStatementPages,
  STATEMENT_LAYOUT as L,
  unpagedHeight,
  unpagedImageRefusal,
  type PlannedPage,
  type RowPiece,
} from "./statementPages";
import {
  balanceCell,
  slashDate,
  statementFigure,
  statementItemAmount,
  statementItemText,
  statementPeriodText,
  timeHHMM,
  type StatementItem,
  type StatementWords,
} from "./statementText";

export interface StatementRowInput {
  date: string;
  label: string;
  note: string | null;
  debit: number;
  credit: number;
  balance: number;
  items: StatementItem[];
}

export interface StatementInput {
  client: { name: string; phone?: string | null };
  from: string | null;
  to: string | null;
  opening: number;
  debit: number;
  credit: number;
  closing: number;
  rows: StatementRowInput[];
}

export interface StatementShop {
  name?: string | null;
  phone?: string | null;
  address?: string | null;
}

export interface StatementOptions {
  labels: StatementWords;
  items: boolean;
  paged: boolean;
  printedAt?: Date;
}

export const STATEMENT_COLORS = {
  text: "#0F1B2D",
  muted: "#5B6676",
  rule: "#DCE2EA",
  alternate: "#F5F7FA",
  title: "#071322",
  credit: "#0E7A55",
} as const;

/** The fonts asked of the page before a statement is drawn. */
export const STATEMENT_FONTS = [canvasFont(700, 40), canvasFont(400, 22), canvasFont(600, 22)];

const C = STATEMENT_COLORS;
const RIGHT = L.width - L.margin;
const COLUMN = { date: 1154, label: 984, labelWidth: 370, debit: 527, credit: 357, balance: 177 };
const ITEM = { x: 968, width: 354 };

interface DrawRow extends StatementRowInput {
  opening: boolean;
}

/** The rows drawn: the opening balance first when the statement starts at a time. */
function drawRows(statement: StatementInput, withItems: boolean): DrawRow[] {
  const rows: DrawRow[] = statement.rows.map((row) => ({
    ...row,
    items: withItems ? row.items : [],
    opening: false,
  }));
  if (!statement.from) return rows;
  const opening: DrawRow = {
    date: "",
    label: "رصيد سابق",
    note: null,
    debit: 0,
    credit: 0,
    balance: statement.opening,
    items: [],
    opening: true,
  };
  return [opening, ...rows];
}

interface Context {
  statement: StatementInput;
  shop: StatementShop;
  options: StatementOptions;
  rows: DrawRow[];
  period: string;
}

function drawHeader(p: Painter, ctx: Context, first: boolean): number {
  const { statement, shop } = ctx;
  p.text(shop.name?.trim() || "Dafrel", RIGHT, 70, { size: 40, weight: 700 });
  p.text("كشف حساب", L.margin, 70, { size: 36, weight: 700, color: C.title, align: "left" });
  if (!first) {
    const line = `${statement.client.name} · ${ctx.period} (تابع)`;
    p.text(line, RIGHT, 116, { size: 22, color: C.muted });
    return L.nextHeader;
  }
  const phone = shop.phone?.trim() ? leftToRight(shop.phone.trim()) : "";
  const contact = [phone, numbersInOrder(shop.address?.trim() ?? "")].filter(Boolean).join("   ");
  p.text(contact, RIGHT, 116, { size: 22, color: C.muted });
  const printed = slashDate(ctx.options.printedAt ?? new Date());
  p.text(`تاريخ الكشف: ${printed}`, L.margin, 116, { size: 22, color: C.muted, align: "left" });
  p.rect(L.margin, 151, RIGHT - L.margin, 3, C.title);
  p.text(`${ctx.options.labels.party}: ${statement.client.name}`, RIGHT, 200, {
    size: 30,
    weight: 700,
  });
  p.text(statement.client.phone?.trim() ?? "", L.margin, 200, {
    size: 24,
    color: C.muted,
    align: "left",
    ltr: true,
  });
  p.text(`الفترة: ${ctx.period}`, RIGHT, 246, { size: 24, color: C.muted });
  return L.firstHeader;
}

function drawTableHead(p: Painter, words: StatementWords, top: number): void {
  p.rect(L.margin, top, RIGHT - L.margin, L.tableHead, C.title);
  const y = top + L.tableHead / 2;
  const head = { size: 22, weight: 600 as const, color: "#FFFFFF" };
  p.text("التاريخ", COLUMN.date, y, head);
  p.text("البيان", COLUMN.label, y, head);
  p.text(words.up, COLUMN.debit, y, { ...head, align: "center" });
  p.text(words.down, COLUMN.credit, y, { ...head, align: "center" });
  p.text("الرصيد", COLUMN.balance, y, { ...head, align: "center" });
}

function drawPiece(p: Painter, ctx: Context, piece: RowPiece, top: number, height: number): void {
  const row = ctx.rows[piece.row];
  if (piece.row % 2 === 1) p.rect(L.margin, top, RIGHT - L.margin, height, C.alternate);
  let y = top;
  if (piece.head) {
    const middle = top + L.rowHeight / 2;
    if (!row.opening)
      p.text(slashDate(row.date), COLUMN.date, middle, { size: 22, color: C.muted });
    const label = row.note ? `${row.label} — ${numbersInOrder(row.note)}` : row.label;
    p.text(label, COLUMN.label, middle, {
      size: 22,
      weight: row.opening ? 600 : 400,
      maxWidth: COLUMN.labelWidth,
    });
    const figure = { size: 22, align: "center" as const, ltr: true };
    p.text(statementFigure(row.debit), COLUMN.debit, middle, figure);
    p.text(statementFigure(row.credit), COLUMN.credit, middle, { ...figure, color: C.credit });
    p.text(balanceCell(row.balance, ctx.options.labels), COLUMN.balance, middle, {
      ...figure,
      weight: 600,
      ltr: false,
    });
    y += L.rowHeight;
  }
  for (let i = 0; i < piece.itemCount; i++) {
    const item = row.items[piece.firstItem + i];
    const middle = y + L.itemHeight / 2;
    if (piece.head && i === 0) {
      p.text(timeHHMM(row.date), COLUMN.date, middle, { size: 18, color: C.muted });
    }
    const style = { size: 19, color: C.muted };
    p.text(`• ${statementItemText(item)}`, ITEM.x, middle, { ...style, maxWidth: ITEM.width });
    p.text(statementItemAmount(item), COLUMN.debit, middle, {
      ...style,
      align: "center",
      ltr: true,
    });
    y += L.itemHeight;
  }
}

/** The totals and the closing box under the rule; `rule` is the rule's y. */
function drawTotals(p: Painter, ctx: Context, rule: number): void {
  const { statement, options } = ctx;
  let extra = 0;
  if (ctx.rows.length === 0) {
    p.text("لا حركات في هذه الفترة", L.width / 2, rule + 50, {
      size: 24,
      color: C.muted,
      align: "center",
    });
    extra = L.noRowsMessage;
  }
  const y = rule + extra + 34;
  p.text("المجموع", COLUMN.date, y, { size: 24, weight: 700 });
  const total = (n: number) => statementFigure(n) || "0";
  const figure = { size: 24, weight: 700 as const, align: "center" as const, ltr: true };
  p.text(total(statement.debit), COLUMN.debit, y, figure);
  p.text(total(statement.credit), COLUMN.credit, y, { ...figure, color: C.credit });
  const box = rule + extra + 74;
  p.frame(L.margin, box, RIGHT - L.margin, 86, 3, C.title);
  p.text(`الرصيد: ${options.labels.balanceText(statement.closing)}`, L.width / 2, box + 43, {
    size: 34,
    weight: 700,
    align: "center",
  });
}

function drawCanvas(
  ctx: Context,
  page: PlannedPage,
  index: number,
  count: number,
  height: number,
  measure: Measure,
): DrawnPage {
  const p = new Painter(measure, C.text);
  const header = drawHeader(p, ctx, index === 0);
  drawTableHead(p, ctx.options.labels, header);
  let y = header + L.tableHead;
  for (const piece of page.pieces) {
    const tall = pieceHeight(piece);
    drawPiece(p, ctx, piece, y, tall);
    y += tall;
  }
  p.rect(L.margin, y, RIGHT - L.margin, 2, C.rule);
  if (page.totals) drawTotals(p, ctx, y + 2);
  if (ctx.options.paged) {
    p.text(`صفحة ${index + 1} من ${count}`, L.width / 2, 1720, {
      size: 20,
      color: C.muted,
      align: "center",
    });
  }
  return { width: L.width, height, ops: p.ops };
}

function rowItemCounts(statement: StatementInput, withItems: boolean): number[] {
  return drawRows(statement, withItems).map((row) => row.items.length);
}

/** Why the statement cannot be one picture (too tall for the engine), or null. */
export function statementImageRefusal(
  statement: StatementInput,
  withItems: boolean,
): string | null {
  return unpagedImageRefusal(unpagedHeight(rowItemCounts(statement, withItems)));
}

/** The statement's pictures: one unpaged canvas, or A4 pages; a picture too tall to draw is refused. */
export function statementLayout(
  statement: StatementInput,
  shop: StatementShop,
  options: StatementOptions,
  measure: Measure,
): DrawnPage[] {
  const rows = drawRows(statement, options.items);
  const ctx: Context = {
    statement,
    shop,
    options,
    rows,
    period: statementPeriodText(statement.from, statement.to, options.printedAt),
  };
  const itemCounts = rows.map((row) => row.items.length);
  if (!options.paged) {
    const height = unpagedHeight(itemCounts);
    const refusal = unpagedImageRefusal(height);
    if (refusal) throw new Error(refusal);
    const whole: PlannedPage = {
      pieces: rows.map((_, row) => ({ row, head: true, firstItem: 0, itemCount: itemCounts[row] })),
      totals: true,
    };
    return [drawCanvas(ctx, whole, 0, 1, height, measure)];
  }
  const pages = planStatementPages(itemCounts);
  return pages.map((page, index) =>
    drawCanvas(ctx, page, index, pages.length, L.pageHeight, measure),
  );
}

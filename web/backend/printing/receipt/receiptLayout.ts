// Where every line of a receipt goes, computed without a canvas: the drawing layer only replays
// these operations, and the canvas is made exactly as tall as the layout says.
import { leftToRight, numbersInOrder } from "../../../domain/isolates";
import { readNumber } from "../../../domain/numbers";
import { code128Bars } from "../../../domain/sales/code128";
import { receiptBarcode } from "../../../domain/sales/invoiceCode";
import { PAPER_DOTS } from "../../../domain/printing/escpos";
import { boundedLines } from "../../../domain/documents/textWrap";
import type { PaperWidth } from "../printerConfig";
import type { ReceiptDocument } from "./receiptDocument";
import {
  amendsNote,
  discountLines,
  formatAmount,
  formatQty,
  invoiceBanner,
  modifiersText,
  orderTitle,
  paymentLabel,
  receiptDateTime,
  type AmountRow,
} from "./receiptText";

export const RECEIPT_FONT = "'IBM Plex Sans Arabic', 'Segoe UI', Tahoma, Arial, sans-serif";

export type TextAlign = "left" | "right" | "center";

export type ReceiptOp =
  | {
      kind: "text";
      text: string;
      /** The anchor: the right end, the left end or the middle of the text, by `align`. */
      x: number;
      /** The top of the text. */
      y: number;
      size: number;
      bold: boolean;
      align: TextAlign;
      direction: "rtl" | "ltr";
    }
  | { kind: "rule"; x1: number; x2: number; y: number; width: number; dashed: boolean }
  | { kind: "frame"; x: number; y: number; w: number; h: number; width: number }
  | { kind: "bar"; x: number; y: number; w: number; h: number };

export interface ReceiptLayout {
  width: number;
  height: number;
  ops: ReceiptOp[];
}

/** Width in pixels of a text drawn in the receipt font at a size and weight. */
export type MeasureText = (text: string, size: number, bold: boolean) => number;

export interface ReceiptGeometry {
  width: number;
  margin: number;
  body: number;
  shopName: number;
  meta: number;
  total: number;
  small: number;
}

export const RECEIPT_GEOMETRY: Readonly<Record<PaperWidth, ReceiptGeometry>> = {
  58: { width: PAPER_DOTS[58], margin: 6, body: 20, shopName: 30, meta: 18, total: 30, small: 16 },
  80: { width: PAPER_DOTS[80], margin: 10, body: 24, shopName: 36, meta: 21, total: 36, small: 18 },
};

const FIRST_PEN = 8;
const BOTTOM_MARGIN = 24;
const NAME_COLUMN_SHARE = 0.55;
const QTY_COLUMN_SHARE = 0.375;
// Room between a wrapped label and the amount or date beside it.
const COLUMN_GAP = 12;
// Inside a box's 3-dot frame.
const BOX_PADDING = 8;
// Lines a stored text may take on paper, whatever its length: a name, and a note. The rest ends
// in "…", so a receipt whose items fit always prints.
const NAME_LINES = 4;
const NOTE_LINES = 8;

/** The pen's advance after a line of text of this size: 1.35 times the size, halves up. */
export const lineAdvance = (size: number) => Math.round((size * 135) / 100);

const textOf = (value: unknown) => (value === undefined || value === null ? "" : String(value));

export function layoutReceipt(
  doc: ReceiptDocument,
  measure: MeasureText,
  now: Date,
): ReceiptLayout {
  const { invoice, shop, options } = doc;
  const g = RECEIPT_GEOMETRY[options.paper === 58 ? 58 : 80];
  const W = g.width;
  const m = g.margin;
  const inner = W - 2 * m;
  const qtyX = m + QTY_COLUMN_SHARE * inner;
  const ops: ReceiptOp[] = [];
  let pen = FIRST_PEN;

  const text = (
    value: string,
    x: number,
    align: TextAlign,
    size: number,
    bold = false,
    direction: "rtl" | "ltr" = "rtl",
  ) => ops.push({ kind: "text", text: value, x, y: pen, size, bold, align, direction });
  const atRight = (value: string, size: number, bold = false) =>
    text(value, W - m, "right", size, bold);
  const atLeft = (value: string, size: number, bold = false, direction: "rtl" | "ltr" = "ltr") =>
    text(value, m, "left", size, bold, direction);
  const centred = (value: string, size: number, bold = false, direction: "rtl" | "ltr" = "rtl") =>
    text(value, W / 2, "center", size, bold, direction);
  const advance = (size: number) => {
    pen += lineAdvance(size);
  };
  const lines = (value: string, size: number, maxWidth: number, bold = false, most = NAME_LINES) =>
    boundedLines(value, most, maxWidth, (t) => measure(t, size, bold));
  /** Each line of the wrapped text, placed by `put`, with an advance after each. */
  const wrappedLines = (
    value: string,
    size: number,
    maxWidth: number,
    put: (line: string) => void,
    bold = false,
    most = NAME_LINES,
  ) => {
    for (const line of lines(value, size, maxWidth, bold, most)) {
      put(line);
      advance(size);
    }
  };
  const rule = (width: number, dashed: boolean) => {
    pen += 6;
    ops.push({ kind: "rule", x1: m, x2: W - m, y: pen, width, dashed });
    pen += 8;
  };
  const box = (title: string) => {
    const titleLines = lines(title, g.total, inner - 2 * BOX_PADDING, true);
    const boxHeight = titleLines.length * lineAdvance(g.total) + 8;
    ops.push({ kind: "frame", x: m, y: pen, w: inner, h: boxHeight, width: 3 });
    const top = pen;
    pen += 4;
    for (const line of titleLines) {
      centred(line, g.total, true);
      advance(g.total);
    }
    pen = top + boxHeight + 6;
  };
  /** A label at the right, wrapped clear of what stands at the left of its first line. */
  const besideLeft = (label: string, size: number, leftWidth: number, drawLeft: () => void) => {
    lines(label, size, inner - leftWidth - COLUMN_GAP).forEach((line, index) => {
      atRight(line, size);
      if (index === 0) drawLeft();
      advance(size);
    });
  };
  const amountRow = (label: string, amount: string) =>
    besideLeft(label, g.body, measure(amount, g.body, false), () => atLeft(amount, g.body));

  // Shop block.
  const centredLines = (
    value: string,
    size: number,
    form: (line: string) => string,
    bold = false,
    most = NAME_LINES,
  ) => wrappedLines(value, size, inner, (line) => centred(form(line), size, bold), bold, most);
  centredLines(shop.name || "Dafrel", g.shopName, (line) => line, true);
  if (shop.address) centredLines(shop.address, g.meta, numbersInOrder);
  if (shop.phone) centredLines(shop.phone, g.meta, leftToRight);
  rule(2, true);

  const boxes = [options.test ? "طباعة تجريبية" : "", invoiceBanner(invoice), orderTitle(invoice)];
  for (const title of boxes) if (title) box(title);

  const number =
    invoice.number === undefined || invoice.number === null ? invoice.id : invoice.number;
  const dateTime = receiptDateTime(invoice.created_at, now);
  besideLeft(`فاتورة ${textOf(number)}`, g.meta, measure(dateTime, g.meta, false), () =>
    atLeft(dateTime, g.meta),
  );
  const people = [
    amendsNote(invoice),
    options.cashier ? `الكاشير: ${options.cashier}` : "",
    invoice.client_name ? `الزبون: ${textOf(invoice.client_name)}` : "",
  ];
  for (const line of people) {
    if (line) wrappedLines(line, g.meta, inner, (piece) => atRight(piece, g.meta));
  }
  rule(2, true);

  atRight("الصنف", g.meta, true);
  text("الكمية", qtyX, "center", g.meta, true);
  atLeft("المبلغ", g.meta, true, "rtl");
  advance(g.meta);
  pen += 2;
  rule(2, false);
  pen += 6;

  const nameWidth = NAME_COLUMN_SHARE * inner;
  for (const item of Array.isArray(invoice.items) ? invoice.items : []) {
    const qty = readNumber(item?.qty);
    if (!(qty > 0)) continue;
    atLeft(formatAmount(readNumber(item.price) * qty), g.body);
    text(formatQty(qty), qtyX, "center", g.body, false, "ltr");
    wrappedLines(textOf(item.name), g.body, nameWidth, (line) => atRight(line, g.body));
    const extras = modifiersText(item.modifiers);
    if (extras)
      wrappedLines(extras, g.small, nameWidth, (line) => atRight(line, g.small), false, NOTE_LINES);
    pen += 4;
  }

  rule(2, true);
  const rows: Array<AmountRow & { prefix: string }> = [
    { label: "المجموع", amount: readNumber(invoice.sub_total), prefix: "" },
    ...discountLines(invoice).map((row) => ({ ...row, prefix: "- " })),
    { label: "الضريبة", amount: readNumber(invoice.vat_amt), prefix: "" },
    { label: "التقريب", amount: readNumber(invoice.rounding_amount), prefix: "+ " },
  ];
  for (const row of rows)
    if (row.amount !== 0) amountRow(row.label, row.prefix + formatAmount(row.amount));
  rule(3, false);

  atRight("الإجمالي", g.total, true);
  atLeft(`${formatAmount(invoice.total)} ل.س`, g.total, true, "rtl");
  advance(g.total);
  const payment = paymentLabel(invoice.payment);
  const paymentRoom = inner - measure("الدفع", g.body, false) - COLUMN_GAP;
  lines(payment, g.body, paymentRoom).forEach((line, index) => {
    if (index === 0) atRight("الدفع", g.body);
    atLeft(line, g.body, false, "rtl");
    advance(g.body);
  });
  pen += 10;

  const notes = textOf(invoice.notes).trim();
  if (notes) centredLines(notes, g.meta, numbersInOrder, false, NOTE_LINES);
  centredLines(shop.footer || "شكرًا لزيارتكم", g.meta, numbersInOrder, false, NOTE_LINES);

  const code = receiptBarcode({ id: invoice.id, number: invoice.number }, options);
  if (code) {
    const symbol = code128Bars(code, W);
    pen += 12;
    for (const bar of symbol.bars) {
      ops.push({ kind: "bar", x: symbol.left + bar.x, y: pen, w: bar.width, h: symbol.height });
    }
    pen += symbol.height + 4;
    centred(code, g.small, false, "ltr");
    advance(g.small);
  }

  return { width: W, height: pen + BOTTOM_MARGIN, ops };
}

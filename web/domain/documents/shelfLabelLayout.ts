/** One shelf label as drawing steps: QR code at the left, name and price at the right, Code 128 under. */
import { perUnitLabel } from "../recipes/recipeEntry";
import { code128Bars, type Code128Layout } from "../sales/code128";
import { Painter, type DrawnPage, type Measure } from "./drawOps";
import { wrapText } from "./textWrap";
import {
  LABEL_SHEET,
  LABELS_PER_SHEET,
  labelSizes,
  labelSlot,
  qrPlacement,
  qrSymbol,
  thermalLabelHeight,
} from "./labelLayout";

export interface ShelfLabel {
  name: string;
  code: string;
  /** The sale price in pounds. */
  price: number;
  /** Null for the piece. */
  unit: string | null;
}

export interface LabelBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

const INK = "#000000";
const PRICE = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

export const labelPriceText = (price: number): string =>
  `${PRICE.format(Math.round(price * 100) / 100)} ل.س`;

/** Dark modules as horizontal runs, so a run is one rectangle without seams between modules. */
function drawQr(p: Painter, code: string, left: number, top: number, square: number): void {
  const symbol = qrSymbol(code);
  const { module, offset } = qrPlacement(symbol.size, square);
  for (let row = 0; row < symbol.size; row++) {
    let start = -1;
    for (let column = 0; column <= symbol.size; column++) {
      const dark = column < symbol.size && symbol.dark(column, row);
      if (dark && start < 0) start = column;
      if (!dark && start >= 0) {
        const x = left + offset + start * module;
        p.rect(x, top + offset + row * module, (column - start) * module, module, INK);
        start = -1;
      }
    }
  }
}

/**
 * The name in at most two lines, packed as the receipt packs it (a word wider than the column
 * broken between letters); when more would be needed the second line ends with "…", for the
 * painter to cut to the width.
 */
export function wrapName(
  name: string,
  maxWidth: number,
  width: (text: string) => number,
): string[] {
  const lines = wrapText(name, maxWidth, width).filter(Boolean);
  if (lines.length <= 2) return lines;
  return [lines[0], `${lines[1]}…`];
}

function barcodeOf(code: string, available: number): Code128Layout | null {
  try {
    const layout = code128Bars(code, available);
    return layout.width > 0 && layout.width <= available ? layout : null;
  } catch {
    return null;
  }
}

/** Draws one label in the box; the shop name may be empty. */
export function drawShelfLabel(p: Painter, label: ShelfLabel, box: LabelBox, shopName: string) {
  const { x, y, w, h } = box;
  const size = labelSizes(h);
  const pad = size.padding;
  p.rect(x, y, w, h, "#FFFFFF");
  drawQr(p, label.code.trim(), x + pad, y + pad, size.qr);

  const right = x + w - pad;
  const column = w - size.qr - 3 * pad;
  let pen = y + pad;
  const line = (text: string, fontSize: number, bold: boolean, height: number) => {
    const weight = bold ? 700 : 400;
    p.text(text, right, pen + height / 2, { size: fontSize, weight, maxWidth: column });
    pen += height;
  };
  if (shopName.trim()) line(shopName.trim(), size.small, false, Math.round(size.small * 1.35));
  const nameLines = wrapName(label.name, column, (text) => p.width(text, 700, size.name));
  for (const text of nameLines) line(text, size.name, true, Math.round(size.name * 1.3));
  pen += Math.round(size.name * 0.2);
  line(labelPriceText(label.price), size.price, true, Math.round(size.price * 1.25));
  if (label.unit) line(perUnitLabel(label.unit), size.small, false, Math.round(size.small * 1.35));

  const top = y + pad + size.qr + Math.round(0.6 * pad);
  const barHeight = Math.max(20, h - (top - y) - Math.round(1.4 * size.small) - pad);
  const bars = barcodeOf(label.code.trim(), w - 2 * pad);
  if (!bars) return;
  for (const bar of bars.bars) p.rect(x + pad + bars.left + bar.x, top, bar.width, barHeight, INK);
  p.text(label.code.trim(), x + w / 2, top + barHeight + 4 + size.small / 2, {
    size: size.small,
    align: "center",
    ltr: true,
  });
}

/** The sizes a label of this height writes in, for the page's font loader. */
export function labelFontSizes(h: number): number[] {
  const size = labelSizes(h);
  return [size.small, size.name, size.price];
}

/** Sheet `sheet` of the labels on A4 at 300 dpi: 24 a sheet, from the top right. */
export function labelSheetPage(
  labels: readonly ShelfLabel[],
  sheet: number,
  shopName: string,
  measure: Measure,
): DrawnPage {
  const p = new Painter(measure, INK);
  const first = sheet * LABELS_PER_SHEET;
  labels.slice(first, first + LABELS_PER_SHEET).forEach((label, i) => {
    drawShelfLabel(p, label, labelSlot(first + i), shopName);
  });
  return { width: LABEL_SHEET.width, height: LABEL_SHEET.height, ops: p.ops };
}

/** One label on the receipt printer's width. */
export function thermalLabelPage(
  label: ShelfLabel,
  paperDots: number,
  shopName: string,
  measure: Measure,
): DrawnPage {
  const p = new Painter(measure, INK);
  const height = thermalLabelHeight(paperDots);
  drawShelfLabel(p, label, { x: 0, y: 0, w: paperDots, h: height }, shopName);
  return { width: paperDots, height, ops: p.ops };
}

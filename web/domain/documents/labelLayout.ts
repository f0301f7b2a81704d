/** Where shelf labels stand on A4 sheets, the sizes inside one label, and its QR modules. */
import { create } from "qrcode";

export const LABEL_SHEET = {
  width: 2480,
  height: 3508,
  columns: 3,
  rows: 8,
  inset: 18,
  dotsPerMm: 300 / 25.4,
} as const;

export const LABELS_PER_SHEET = LABEL_SHEET.columns * LABEL_SHEET.rows;

export interface LabelSlot {
  sheet: number;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Label i of its sheet: rows from the top, columns from the right, as Arabic is read. */
export function labelSlot(index: number): LabelSlot {
  const S = LABEL_SHEET;
  const onSheet = index % LABELS_PER_SHEET;
  const row = Math.floor(onSheet / S.columns);
  const column = S.columns - 1 - (onSheet % S.columns);
  const cellW = S.width / S.columns;
  const cellH = S.height / S.rows;
  return {
    sheet: Math.floor(index / LABELS_PER_SHEET),
    x: Math.round(column * cellW + S.inset),
    y: Math.round(row * cellH + S.inset),
    w: Math.round(cellW - 2 * S.inset),
    h: Math.round(cellH - 2 * S.inset),
  };
}

export const sheetCount = (labels: number): number => Math.ceil(labels / LABELS_PER_SHEET);

/** Sizes inside a label box of height h, whole pixels. */
export function labelSizes(h: number) {
  return {
    padding: Math.round(0.06 * h),
    qr: Math.round(0.56 * h),
    name: Math.round(0.085 * h),
    price: Math.round(0.12 * h),
    small: Math.round(0.06 * h),
  };
}

/** Thermal labels: the paper's dots wide, 0.62 of that high. */
export const thermalLabelHeight = (paperDots: number): number => Math.round(paperDots * 0.62);

export interface QrSymbol {
  /** Modules a side. */
  size: number;
  dark(x: number, y: number): boolean;
}

/** The QR symbol of the text at error-correction level M; we draw it ourselves. */
export function qrSymbol(text: string): QrSymbol {
  const { modules } = create(text, { errorCorrectionLevel: "M" });
  return { size: modules.size, dark: (x, y) => Boolean(modules.get(y, x)) };
}

/** The module's pixels (a quiet zone of 2 modules a side) and the symbol's offset in the square. */
export function qrPlacement(modules: number, square: number): { module: number; offset: number } {
  const module = Math.max(1, Math.floor(square / (modules + 4)));
  return { module, offset: Math.floor((square - modules * module) / 2) };
}

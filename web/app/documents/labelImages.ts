// Shelf labels: A4 sheets for a PDF (each sheet drawn, encoded and freed before the next) and the
// receipt printer's stream, one ESC/POS job a label.
import { canvasFont } from "../../domain/documents/drawOps";
import { LABEL_SHEET, sheetCount, thermalLabelHeight } from "../../domain/documents/labelLayout";
import { buildPdf } from "../../domain/documents/pdfWriter";
import {
  labelFontSizes,
  labelSheetPage,
  thermalLabelPage,
  type ShelfLabel,
} from "../../domain/documents/shelfLabelLayout";
import {
  escposRaster,
  PAPER_DOTS,
  toMonoBitmap,
  trimBlankRows,
} from "../../domain/printing/escpos";
import {
  blobBytes,
  canvasPixels,
  canvasToBlob,
  freeCanvas,
  loadFonts,
  measureText,
  paintPage,
} from "./canvasPaint";

export type PaperWidth = 58 | 80;

const labelFonts = (height: number) =>
  labelFontSizes(height).flatMap((size) => [canvasFont(400, size), canvasFont(700, size)]);

const SHEET_LABEL_HEIGHT = Math.round(
  LABEL_SHEET.height / LABEL_SHEET.rows - 2 * LABEL_SHEET.inset,
);

/** The A4 sheets as canvases (24 labels a sheet); for a preview, not for the PDF. */
export async function labelSheets(
  labels: readonly ShelfLabel[],
  shopName: string,
): Promise<HTMLCanvasElement[]> {
  await loadFonts(labelFonts(SHEET_LABEL_HEIGHT));
  return Array.from({ length: sheetCount(labels.length) }, (_, sheet) =>
    paintPage(labelSheetPage(labels, sheet, shopName, measureText)),
  );
}

/** The sheets as a PDF; one sheet's canvas at a time (each is 35 MB of pixels). */
export async function labelsPdf(
  labels: readonly ShelfLabel[],
  shopName: string,
): Promise<Uint8Array> {
  await loadFonts(labelFonts(SHEET_LABEL_HEIGHT));
  const pages = [];
  for (let sheet = 0; sheet < sheetCount(labels.length); sheet++) {
    const canvas = paintPage(labelSheetPage(labels, sheet, shopName, measureText));
    try {
      const jpeg = await blobBytes(await canvasToBlob(canvas, "image/jpeg", 0.92));
      pages.push({ jpeg, width: canvas.width, height: canvas.height });
    } finally {
      freeCanvas(canvas);
    }
  }
  return buildPdf(pages);
}

export async function thermalLabelCanvas(
  label: ShelfLabel,
  paper: PaperWidth,
  shopName: string,
): Promise<HTMLCanvasElement> {
  const dots = PAPER_DOTS[paper];
  await loadFonts(labelFonts(thermalLabelHeight(dots)));
  return paintPage(thermalLabelPage(label, dots, shopName, measureText));
}

/** One stream for all labels; each label begins with ESC @ and, when cutting, ends with its cut. */
export async function thermalLabelsBytes(
  labels: readonly ShelfLabel[],
  paper: PaperWidth,
  cut: boolean,
  shopName: string,
): Promise<Uint8Array> {
  const streams: Uint8Array[] = [];
  for (const label of labels) {
    const canvas = await thermalLabelCanvas(label, paper, shopName);
    try {
      const mono = toMonoBitmap(canvasPixels(canvas), canvas.width, canvas.height, 160);
      streams.push(escposRaster(trimBlankRows(mono, 8), { cut, feedLines: cut ? 3 : 2 }));
    } finally {
      freeCanvas(canvas);
    }
  }
  const out = new Uint8Array(streams.reduce((sum, s) => sum + s.length, 0));
  let at = 0;
  for (const stream of streams) {
    out.set(stream, at);
    at += stream.length;
  }
  return out;
}

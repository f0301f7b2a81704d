// The period report for the receipt printer: its text lines drawn at the paper's width.
import { canvasFont } from "../../domain/documents/drawOps";
import { reportFonts, reportPage } from "../../domain/documents/reportLayout";
import {
  escposRaster,
  PAPER_DOTS,
  toMonoBitmap,
  trimBlankRows,
} from "../../domain/printing/escpos";
import type { ReportLine } from "../../domain/reports/reportLines";
import { canvasPixels, freeCanvas, loadFonts, measureText, paintPage } from "./canvasPaint";
import type { PaperWidth } from "./labelImages";

export async function reportCanvas(
  lines: readonly ReportLine[],
  paper: PaperWidth,
): Promise<HTMLCanvasElement> {
  const dots = PAPER_DOTS[paper];
  await loadFonts(reportFonts(dots).map(([weight, size]) => canvasFont(weight, size)));
  return paintPage(reportPage(lines, dots, measureText));
}

export async function reportReceiptBytes(
  lines: readonly ReportLine[],
  paper: PaperWidth,
  cut: boolean,
): Promise<Uint8Array> {
  const canvas = await reportCanvas(lines, paper);
  try {
    const mono = toMonoBitmap(canvasPixels(canvas), canvas.width, canvas.height, 160);
    return escposRaster(trimBlankRows(mono, 8), { cut, feedLines: cut ? 3 : 2 });
  } finally {
    freeCanvas(canvas);
  }
}

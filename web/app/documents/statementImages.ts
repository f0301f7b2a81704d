// Statements as pictures: one tall PNG for the clipboard or a file, or A4 pages in a PDF.
import { buildPdf } from "../../domain/documents/pdfWriter";
import {
  STATEMENT_FONTS,
  statementLayout,
  type StatementInput,
  type StatementOptions,
  type StatementShop,
} from "../../domain/documents/statementLayout";
import {
  blobBytes,
  canvasToBlob,
  freeCanvas,
  loadFonts,
  measureText,
  paintPage,
} from "./canvasPaint";

export async function drawStatement(
  statement: StatementInput,
  shop: StatementShop,
  options: StatementOptions,
): Promise<HTMLCanvasElement[]> {
  await loadFonts(STATEMENT_FONTS);
  return statementLayout(statement, shop, options, measureText).map(paintPage);
}

/** The whole statement as one PNG. */
export async function statementPng(
  statement: StatementInput,
  shop: StatementShop,
  options: Omit<StatementOptions, "paged">,
): Promise<Blob> {
  const [canvas] = await drawStatement(statement, shop, { ...options, paged: false });
  try {
    return await canvasToBlob(canvas, "image/png");
  } finally {
    freeCanvas(canvas);
  }
}

/** The statement on A4 pages, each a JPEG at 0.9, each canvas freed once encoded. */
export async function statementPdf(
  statement: StatementInput,
  shop: StatementShop,
  options: Omit<StatementOptions, "paged">,
): Promise<Uint8Array> {
  await loadFonts(STATEMENT_FONTS);
  const layouts = statementLayout(statement, shop, { ...options, paged: true }, measureText);
  const pages = [];
  for (const layout of layouts) {
    const canvas = paintPage(layout);
    try {
      const jpeg = await blobBytes(await canvasToBlob(canvas, "image/jpeg", 0.9));
      pages.push({ jpeg, width: layout.width, height: layout.height });
    } finally {
      freeCanvas(canvas);
    }
  }
  return buildPdf(pages);
}

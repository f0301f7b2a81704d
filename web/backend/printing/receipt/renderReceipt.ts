// The receipt renderer: fonts first, then a measuring pass that lays the receipt out, then one
// drawing on a canvas exactly that tall, read back as PNG and as the printer's 1-bit image.
import { embedded } from "../../../domain/isolates";
import { toMonoBitmap, trimBlankRows, type MonoBitmap } from "../../../domain/printing/escpos";
import { drawReceipt, pageCanvas, receiptFont, type CanvasFactory } from "./receiptCanvas";
import type { ReceiptDocument } from "./receiptDocument";
import { layoutReceipt, RECEIPT_GEOMETRY } from "./receiptLayout";

export interface RenderedReceipt {
  png_base64: string;
  mono: MonoBitmap;
}

export type ReceiptRenderer = (document: ReceiptDocument) => Promise<RenderedReceipt>;

/** Asks the page for a font face covering the sample text; resolves when it is ready. */
export type FontLoader = (font: string, sample: string) => Promise<unknown>;

const MONO_THRESHOLD = 160;
const TRIM_MARGIN = 24;
// One letter from each subset of the interface font, so every face a receipt may need is loaded.
const FONT_SAMPLE = "عA\u0101\u0462";

export interface RendererParts {
  createCanvas: CanvasFactory;
  loadFont: FontLoader;
  now?: () => Date;
}

async function loadReceiptFonts(loadFont: FontLoader, size: number): Promise<void> {
  // A face that fails to load is not an error: the canvas falls back to the next family.
  await Promise.all(
    [false, true].map((bold) =>
      loadFont(receiptFont(size, bold), FONT_SAMPLE).catch(() => undefined),
    ),
  );
}

export function createReceiptRenderer(parts: RendererParts): ReceiptRenderer {
  return async (document) => {
    const geometry = RECEIPT_GEOMETRY[document.options.paper === 58 ? 58 : 80];
    await loadReceiptFonts(parts.loadFont, geometry.body);
    const measurer = parts.createCanvas(1, 1).context;
    const measure = (text: string, size: number, bold: boolean) => {
      measurer.font = receiptFont(size, bold);
      return measurer.measureText(embedded(text)).width;
    };
    const layout = layoutReceipt(document, measure, parts.now ? parts.now() : new Date());
    const canvas = drawReceipt(layout, parts.createCanvas);
    const pixels = canvas.context.getImageData(0, 0, layout.width, layout.height).data;
    return {
      png_base64: await canvas.pngBase64(),
      mono: trimBlankRows(
        toMonoBitmap(pixels, layout.width, layout.height, MONO_THRESHOLD),
        TRIM_MARGIN,
      ),
    };
  };
}

const documentFonts: FontLoader = (font, sample) => globalThis.document.fonts.load(font, sample);

/** The page's renderer: its own canvases and the interface font from the style sheet. */
export const renderReceipt: ReceiptRenderer = createReceiptRenderer({
  createCanvas: pageCanvas,
  loadFont: documentFonts,
});

/** A receipt as the bytes a printer takes: drawn on the page, then its 1-bit image as ESC/POS raster. */
import { escposRaster } from "../../domain/printing/escpos";
import type { ReceiptDocument } from "./receipt/receiptDocument";
import type { ReceiptRenderer } from "./receipt/renderReceipt";

export async function receiptBytes(
  render: ReceiptRenderer,
  document: ReceiptDocument,
  cut: boolean,
): Promise<Uint8Array> {
  const { mono } = await render(document);
  return escposRaster(mono, { cut });
}

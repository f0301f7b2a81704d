// Decodes, in the real engine, images of every camera format drawn by another encoder and the
// receipt's own Code 128 symbols, with the reader and format hints of the sales screen.
// Says "[probe] decode <json>".
import { createBarcodeReader } from "../../../web/app/pos/barcodeReader";
import { code128Bars } from "../../../web/domain/sales/code128";
import { invoiceCode } from "../../../web/domain/sales/invoiceCode";
// @ts-expect-error the probe pages' own module
import { report } from "/report.js";

const IMAGES = ["ean13", "ean8", "upca", "upce", "code128", "code39", "code93", "codabar", "itf", "qr"];
const RECEIPTS = [
  { id: "INV-1001-K3Z", number: 1001 },
  { id: "INV-1001-K3Z-2", number: 99_999_999 },
];

async function decoded(read: () => Promise<{ getText(): string; getBarcodeFormat(): number }>) {
  const { BarcodeFormat } = await import("@zxing/browser");
  try {
    const result = await read();
    return { text: result.getText(), format: BarcodeFormat[result.getBarcodeFormat()] };
  } catch (error) {
    return { error: String(error) };
  }
}

function receiptCanvas(code: string): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = 576;
  const layout = code128Bars(code, canvas.width);
  canvas.height = layout.height + 40;
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#fff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = "#000";
  for (const bar of layout.bars) context.fillRect(layout.left + bar.x, 20, bar.width, layout.height);
  return canvas;
}

const reader = await createBarcodeReader();
const images: Record<string, unknown> = {};
for (const name of IMAGES) {
  images[name] = await decoded(() => reader.decodeFromImageUrl(`/zint/${name}.png`));
}
const receipts = [];
for (const invoice of RECEIPTS) {
  const code = invoiceCode(invoice);
  receipts.push({ code, ...(await decoded(async () => reader.decodeFromCanvas(receiptCanvas(code)))) });
}
report("decode", { images, receipts });

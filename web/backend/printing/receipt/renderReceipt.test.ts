// The renderer's order of work, with a recording stand-in for the canvas (the test runner has
// none): fonts, then measuring, then one canvas as tall as the layout, read back as 1-bit rows.
import { describe, expect, it } from "vitest";
import {
  MAX_RECEIPT_ROWS,
  RECEIPT_TOO_LONG,
  type ReceiptCanvas,
  type ReceiptContext,
} from "./receiptCanvas";
import { sampleInvoice, type ReceiptDocument } from "./receiptDocument";
import { createReceiptRenderer } from "./renderReceipt";

function recordingCanvases(events: string[]) {
  const sizes: Array<[number, number]> = [];
  const factory = (width: number, height: number): ReceiptCanvas => {
    sizes.push([width, height]);
    events.push(`canvas ${width}x${height}`);
    const context = {
      font: "",
      measureText: (text: string) => {
        events.push("measure");
        return { width: text.length * 10 } as TextMetrics;
      },
      fillText: (text: string) => events.push(`text ${text}`),
      // Ink on row 2 only: the 1-bit image keeps it and 24 blank rows below.
      getImageData: (_x: number, _y: number, w: number, h: number) => {
        const data = new Uint8ClampedArray(w * h * 4).fill(255);
        for (let x = 0; x < w; x++) data.set([0, 0, 0, 255], (2 * w + x) * 4);
        return { data } as ImageData;
      },
      setLineDash() {},
      beginPath() {},
      moveTo() {},
      lineTo() {},
      stroke() {},
      strokeRect() {},
      fillRect() {},
    } as unknown as ReceiptContext;
    return { context, pngBase64: async () => "PNG" };
  };
  return { factory, sizes };
}

const receipt = (itemCount: number): ReceiptDocument => ({
  invoice: {
    ...sampleInvoice(),
    items: Array.from({ length: itemCount }, (_, i) => ({ name: `صنف ${i}`, qty: 1, price: 100 })),
  },
  shop: { name: "بقالة" },
  options: { paper: 80, barcode: true },
});

describe("renderReceipt", () => {
  it("loads both weights before measuring and draws once on a canvas as tall as the receipt", async () => {
    const events: string[] = [];
    const { factory, sizes } = recordingCanvases(events);
    const render = createReceiptRenderer({
      createCanvas: factory,
      loadFont: async (font, sample) => {
        events.push(`font ${font.split(" ")[0]} ${sample}`);
        // A face that cannot be loaded leaves the next family of the stack to draw.
        if (font.startsWith("700")) throw new Error("font file missing");
      },
    });

    const { png_base64, mono } = await render(receipt(300));

    expect(events.slice(0, 2).sort()).toEqual(["font 400 عAāѢ", "font 700 عAāѢ"]);
    expect(events.indexOf("measure")).toBeGreaterThan(1);
    const [, drawn] = sizes;
    expect(sizes).toHaveLength(2);
    expect(drawn[0]).toBe(576);
    expect(drawn[1]).toBeGreaterThan(6000);
    expect(events).toContain("text الإجمالي");
    expect(events.at(-1)).toMatch(/^text 99\d{10}$/);
    expect(png_base64).toBe("PNG");
    expect([mono.bytesPerRow, mono.height]).toEqual([72, 3 + 24]);
    expect(mono.data.subarray(2 * 72, 3 * 72).every((byte) => byte === 0xff)).toBe(true);
  });

  it("refuses a receipt taller than a canvas can be instead of printing it blank", async () => {
    const { factory, sizes } = recordingCanvases([]);
    const render = createReceiptRenderer({
      createCanvas: factory,
      loadFont: async () => undefined,
    });
    await expect(render(receipt(Math.ceil(MAX_RECEIPT_ROWS / 36)))).rejects.toThrow(
      RECEIPT_TOO_LONG,
    );
    expect(sizes).toEqual([[1, 1]]);
  });
});

// The thin drawing layer: replays a computed layout on a canvas and reads the pixels back.
import { embedded } from "../../../domain/isolates";
import { RECEIPT_FONT, type ReceiptLayout, type ReceiptOp } from "./receiptLayout";

/** The part of a 2D context the receipt uses; a page canvas and an offscreen canvas both have it. */
export type ReceiptContext = Pick<
  CanvasRenderingContext2D,
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "font"
  | "textAlign"
  | "textBaseline"
  | "direction"
  | "setLineDash"
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "stroke"
  | "strokeRect"
  | "fillRect"
  | "fillText"
  | "measureText"
  | "getImageData"
>;

export interface ReceiptCanvas {
  readonly context: ReceiptContext;
  /** The picture as PNG, base64 without a data-URL prefix. */
  pngBase64(): Promise<string>;
}

export type CanvasFactory = (width: number, height: number) => ReceiptCanvas;

// Taller canvases fail or come out blank in web engines; a receipt that long is refused instead.
export const MAX_RECEIPT_ROWS = 32_767;
export const RECEIPT_TOO_LONG = "الفاتورة أطول من أن تُرسم على إيصال واحد";

export const receiptFont = (size: number, bold: boolean) =>
  `${bold ? 700 : 400} ${size}px ${RECEIPT_FONT}`;

const INK = "#000";
const DASH = [6, 4];

function drawOp(ctx: ReceiptContext, op: ReceiptOp): void {
  switch (op.kind) {
    case "text":
      ctx.font = receiptFont(op.size, op.bold);
      ctx.direction = op.direction;
      ctx.textAlign = op.align;
      ctx.fillText(embedded(op.text), op.x, op.y);
      return;
    case "rule":
      ctx.lineWidth = op.width;
      ctx.setLineDash(op.dashed ? DASH : []);
      ctx.beginPath();
      ctx.moveTo(op.x1, op.y);
      ctx.lineTo(op.x2, op.y);
      ctx.stroke();
      return;
    case "frame":
      ctx.lineWidth = op.width;
      ctx.setLineDash([]);
      ctx.strokeRect(op.x, op.y, op.w, op.h);
      return;
    case "bar":
      ctx.fillRect(op.x, op.y, op.w, op.h);
      return;
  }
}

/** Draws the layout on a new white canvas of exactly its size. */
export function drawReceipt(layout: ReceiptLayout, createCanvas: CanvasFactory): ReceiptCanvas {
  if (layout.height > MAX_RECEIPT_ROWS) throw new Error(RECEIPT_TOO_LONG);
  const canvas = createCanvas(layout.width, layout.height);
  const ctx = canvas.context;
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, layout.width, layout.height);
  ctx.fillStyle = INK;
  ctx.strokeStyle = INK;
  ctx.textBaseline = "top";
  for (const op of layout.ops) drawOp(ctx, op);
  return canvas;
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function contextOf<T>(context: T | null): T {
  if (!context) throw new Error("تعذّر تجهيز لوحة الرسم للفاتورة");
  return context;
}

/** A canvas of the page; an offscreen one where there is no document. */
export const pageCanvas: CanvasFactory = (width, height) => {
  if (typeof document !== "undefined") {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return {
      context: contextOf(canvas.getContext("2d", { willReadFrequently: true })),
      pngBase64: async () => canvas.toDataURL("image/png").replace(/^data:image\/png;base64,/, ""),
    };
  }
  const canvas = new OffscreenCanvas(width, height);
  return {
    context: contextOf(
      canvas.getContext("2d", { willReadFrequently: true }),
    ) as unknown as ReceiptContext,
    async pngBase64() {
      const blob = await canvas.convertToBlob({ type: "image/png" });
      return bytesToBase64(new Uint8Array(await blob.arrayBuffer()));
    },
  };
};

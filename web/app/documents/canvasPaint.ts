// Replays a document's drawing steps on a canvas of the page and reads the picture back.
import { embedded } from "../../domain/isolates";
import type { DrawnPage, DrawOp, Measure } from "../../domain/documents/drawOps";

function contextOf(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const context = canvas.getContext("2d");
  if (!context) throw new Error("canvas");
  return context;
}

let measuring: CanvasRenderingContext2D | null = null;

/** Text widths as the engine draws them. */
export const measureText: Measure = (text, font) => {
  measuring ??= contextOf(document.createElement("canvas"));
  measuring.font = font;
  return measuring.measureText(embedded(text)).width;
};

const SAMPLE = "عA١";

/** Asks the page for each font before measuring; a face that fails falls back to the next family. */
export async function loadFonts(fonts: readonly string[]): Promise<void> {
  await Promise.all(
    fonts.map((font) =>
      Promise.resolve()
        .then(() => document.fonts.load(font, SAMPLE))
        .catch(() => undefined),
    ),
  );
}

function paintOp(ctx: CanvasRenderingContext2D, op: DrawOp): void {
  if (op.kind === "rect") {
    ctx.fillStyle = op.color;
    ctx.fillRect(op.x, op.y, op.w, op.h);
  } else if (op.kind === "frame") {
    ctx.strokeStyle = op.color;
    ctx.lineWidth = op.line;
    ctx.strokeRect(op.x + op.line / 2, op.y + op.line / 2, op.w - op.line, op.h - op.line);
  } else {
    ctx.font = op.font;
    ctx.fillStyle = op.color;
    ctx.textAlign = op.align;
    ctx.direction = op.direction;
    ctx.fillText(embedded(op.text), op.x, op.y);
  }
}

/** A new canvas with the page drawn on white. */
export function paintPage(page: DrawnPage): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = page.width;
  canvas.height = page.height;
  const ctx = contextOf(canvas);
  ctx.fillStyle = "#FFFFFF";
  ctx.fillRect(0, 0, page.width, page.height);
  ctx.textBaseline = "middle";
  for (const op of page.ops) paintOp(ctx, op);
  return canvas;
}

/** Gives the canvas's pixels back at once rather than when it is collected. */
export function freeCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * The picture encoded; an encoder that yields nothing, or another type than asked (an engine
 * without that encoder falls back to PNG), fails with "canvas".
 */
export function canvasToBlob(
  canvas: HTMLCanvasElement,
  type: string,
  quality = 0.9,
): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) =>
        blob && blob.size > 0 && blob.type === type ? resolve(blob) : reject(new Error("canvas")),
      type,
      quality,
    );
  });
}

export const blobBytes = async (blob: Blob): Promise<Uint8Array> =>
  new Uint8Array(await blob.arrayBuffer());

/** The canvas's RGBA pixels, for the receipt printer's 1-bit image. */
export function canvasPixels(canvas: HTMLCanvasElement): Uint8ClampedArray {
  return contextOf(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
}

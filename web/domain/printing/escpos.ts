// Receipts, labels and reports reach the printer as ESC/POS raster images, never as text, so
// Arabic shaping and fonts stay the canvas's business. Pure byte-level code: no canvas, no I/O.

/** Printable dots across the paper, by paper width in millimetres. */
export const PAPER_DOTS = { 58: 384, 80: 576 } as const;

/** One bit a pixel, rows from the top, leftmost pixel in the top bit; a set bit prints. */
export interface MonoBitmap {
  data: Uint8Array;
  bytesPerRow: number;
  height: number;
}

export interface RasterOptions {
  feedLines?: number;
  cut?: boolean;
}

const ESC = 0x1b;
const GS = 0x1d;
const INIT = [ESC, 0x40];
const MAX_BAND_ROWS = 256;
const BAND_HEADER_BYTES = 8;
const PARTIAL_CUT = [GS, 0x56, 0x42, 0x00];

/** Canvas RGBA pixels to a 1-bit image; each pixel is composited over white paper first. */
export function toMonoBitmap(
  pixels: ArrayLike<number>,
  width: number,
  height: number,
  threshold = 160,
): MonoBitmap {
  const bytesPerRow = Math.ceil(width / 8);
  const data = new Uint8Array(bytesPerRow * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const alpha = pixels[i + 3] / 255;
      const luminance = 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
      const onWhite = luminance * alpha + 255 * (1 - alpha);
      if (onWhite < threshold) data[y * bytesPerRow + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return { data, bytesPerRow, height };
}

function rowIsBlank(bitmap: MonoBitmap, row: number): boolean {
  const start = row * bitmap.bytesPerRow;
  for (let i = start; i < start + bitmap.bytesPerRow; i++) {
    if (bitmap.data[i] !== 0) return false;
  }
  return true;
}

/** Cuts the blank paper below the last ink, keeping `margin` blank rows. */
export function trimBlankRows(bitmap: MonoBitmap, margin = 24): MonoBitmap {
  let last = bitmap.height - 1;
  while (last > 0 && rowIsBlank(bitmap, last)) last--;
  const height = Math.max(0, Math.min(bitmap.height, last + 1 + margin));
  return {
    data: bitmap.data.slice(0, height * bitmap.bytesPerRow),
    bytesPerRow: bitmap.bytesPerRow,
    height,
  };
}

/** The printer's byte stream: initialise, raster bands of GS v 0, feed, and the cut. */
export function escposRaster(bitmap: MonoBitmap, options: RasterOptions = {}): Uint8Array {
  const feedLines = options.feedLines ?? 4;
  const cut = options.cut !== false;
  const { bytesPerRow, height } = bitmap;
  const bands = Math.ceil(height / MAX_BAND_ROWS);
  const tail = 3 + (cut ? PARTIAL_CUT.length : 0);
  const size = INIT.length + bands * BAND_HEADER_BYTES + bytesPerRow * height + tail;
  const out = new Uint8Array(size);
  let at = 0;
  const put = (bytes: ArrayLike<number>) => {
    out.set(bytes, at);
    at += bytes.length;
  };

  put(INIT);
  for (let top = 0; top < height; top += MAX_BAND_ROWS) {
    const rows = Math.min(MAX_BAND_ROWS, height - top);
    put([GS, 0x76, 0x30, 0x00, bytesPerRow & 0xff, bytesPerRow >> 8, rows & 0xff, rows >> 8]);
    put(bitmap.data.subarray(top * bytesPerRow, (top + rows) * bytesPerRow));
  }
  put([ESC, 0x64, feedLines]);
  if (cut) put(PARTIAL_CUT);
  return out;
}

/** Pulses drawer pin 2 and then pin 5 (50 ms on, 500 ms off), so a drawer on either opens. */
export function drawerKickBytes(): Uint8Array {
  return Uint8Array.from([...INIT, ESC, 0x70, 0x00, 0x19, 0xfa, ESC, 0x70, 0x01, 0x19, 0xfa]);
}

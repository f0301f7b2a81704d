// The test DOM has no 2D canvas: this one records the texts drawn and encodes a few bytes of the
// asked type, so screens that draw documents can be tested up to the bytes they hand on.
import { vi } from "vitest";

export interface CanvasRecord {
  texts: string[];
  /** "<type> <width>x<height>" of every picture encoded. */
  encoded: string[];
}

const HEADS: Record<string, number[]> = {
  "image/png": [0x89, 0x50, 0x4e, 0x47],
  "image/jpeg": [0xff, 0xd8, 0xff, 0xd9],
};

export function installFakeCanvas(): CanvasRecord {
  const record: CanvasRecord = { texts: [], encoded: [] };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function () {
    return {
      fillRect() {},
      strokeRect() {},
      fillText(text: string) {
        record.texts.push(text);
      },
      measureText: (text: string) => ({ width: text.length * 10 }),
      getImageData: (_x: number, _y: number, w: number, h: number) => ({
        data: new Uint8ClampedArray(w * h * 4).fill(255),
      }),
    } as unknown as CanvasRenderingContext2D;
  } as never);
  vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation(function (
    this: HTMLCanvasElement,
    done: BlobCallback,
    type = "image/png",
  ) {
    record.encoded.push(`${type} ${this.width}x${this.height}`);
    const blob = new Blob([new Uint8Array(HEADS[type] ?? [0])], { type });
    setTimeout(() => done(blob), 0);
  });
  return record;
}

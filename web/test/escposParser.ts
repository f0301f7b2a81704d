// A strict reader of the ESC/POS subset the program sends, for tests: it refuses any byte it does
// not know and any command cut short, so a stray or missing byte fails the test.
import type { MonoBitmap } from "../domain/printing/escpos";

export type EscPosCommand =
  | { kind: "init" }
  | { kind: "raster"; mode: number; bytesPerRow: number; rows: number; data: Uint8Array }
  | { kind: "feed"; lines: number }
  | { kind: "cut"; mode: number; n: number }
  | { kind: "pulse"; pin: number; onMs: number; offMs: number };

export function parseEscPos(bytes: Uint8Array): EscPosCommand[] {
  const commands: EscPosCommand[] = [];
  let at = 0;
  const take = (count: number): Uint8Array => {
    if (at + count > bytes.length) {
      throw new Error(`command at ${at} needs ${count} bytes, ${bytes.length - at} left`);
    }
    const part = bytes.subarray(at, at + count);
    at += count;
    return part;
  };
  const hex = (b: number) => "0x" + b.toString(16).padStart(2, "0");

  while (at < bytes.length) {
    const start = at;
    const [prefix, code] = take(2);
    if (prefix === 0x1b && code === 0x40) {
      commands.push({ kind: "init" });
    } else if (prefix === 0x1b && code === 0x64) {
      commands.push({ kind: "feed", lines: take(1)[0] });
    } else if (prefix === 0x1b && code === 0x70) {
      const [pin, on, off] = take(3);
      commands.push({ kind: "pulse", pin, onMs: on * 2, offMs: off * 2 });
    } else if (prefix === 0x1d && code === 0x56) {
      const [mode, n] = take(2);
      commands.push({ kind: "cut", mode, n });
    } else if (prefix === 0x1d && code === 0x76) {
      const [zero, mode, xL, xH, yL, yH] = take(6);
      if (zero !== 0x30) throw new Error(`GS v at ${start} is not GS v 0`);
      const bytesPerRow = xL + 256 * xH;
      const rows = yL + 256 * yH;
      commands.push({ kind: "raster", mode, bytesPerRow, rows, data: take(bytesPerRow * rows) });
    } else {
      throw new Error(`unknown bytes ${hex(prefix)} ${hex(code)} at ${start}`);
    }
  }
  return commands;
}

/** Stacks the raster bands back into one image; bands of different widths are an error. */
export function rasterImage(commands: EscPosCommand[]): MonoBitmap {
  const bands = commands.filter((c) => c.kind === "raster");
  const bytesPerRow = bands[0]?.bytesPerRow ?? 0;
  if (bands.some((band) => band.bytesPerRow !== bytesPerRow)) {
    throw new Error("raster bands of different widths");
  }
  const height = bands.reduce((sum, band) => sum + band.rows, 0);
  const data = new Uint8Array(bytesPerRow * height);
  let at = 0;
  for (const band of bands) {
    data.set(band.data, at);
    at += band.data.length;
  }
  return { data, bytesPerRow, height };
}

import { describe, expect, it } from "vitest";
import { parseEscPos, rasterImage } from "../../test/escposParser";
import {
  PAPER_DOTS,
  drawerKickBytes,
  escposRaster,
  toMonoBitmap,
  trimBlankRows,
  type MonoBitmap,
} from "./escpos";

/** Deterministic noise so a failing image can be reproduced. */
function noiseBitmap(width: number, height: number, seed: number): MonoBitmap {
  const bytesPerRow = Math.ceil(width / 8);
  const data = new Uint8Array(bytesPerRow * height);
  let state = seed;
  for (let i = 0; i < data.length; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    data[i] = state >>> 24;
  }
  const spare = bytesPerRow * 8 - width;
  const edgeMask = (0xff << spare) & 0xff;
  for (let row = 0; row < height; row++) data[row * bytesPerRow + bytesPerRow - 1] &= edgeMask;
  return { data, bytesPerRow, height };
}

function blankWithInkOn(rows: number[], height: number, width = 64): MonoBitmap {
  const bytesPerRow = Math.ceil(width / 8);
  const data = new Uint8Array(bytesPerRow * height);
  for (const row of rows) data[row * bytesPerRow] = 0x01;
  return { data, bytesPerRow, height };
}

describe("toMonoBitmap", () => {
  it.each([
    { rgba: [0, 0, 0, 0], black: false, why: "transparent black is paper" },
    { rgba: [0, 0, 0, 255], black: true, why: "opaque black" },
    { rgba: [159, 159, 159, 255], black: true, why: "just under the threshold" },
    { rgba: [160, 160, 160, 255], black: false, why: "the threshold itself is white" },
    { rgba: [0, 0, 0, 100], black: true, why: "faint black over white gives 155" },
    { rgba: [0, 0, 0, 90], black: false, why: "fainter black over white gives 165" },
    { rgba: [0, 255, 50, 255], black: true, why: "luminance weights: 155" },
    { rgba: [40, 255, 0, 255], black: false, why: "luminance weights: 162" },
  ])("$why", ({ rgba, black }) => {
    const mono = toMonoBitmap(Uint8ClampedArray.from(rgba), 1, 1);
    expect(mono.bytesPerRow).toBe(1);
    expect(mono.data[0]).toBe(black ? 0x80 : 0);
  });

  it("compares strictly below a chosen threshold", () => {
    const grey = Uint8ClampedArray.from([100, 100, 100, 255]);
    expect(toMonoBitmap(grey, 1, 1, 100).data[0]).toBe(0);
    expect(toMonoBitmap(grey, 1, 1, 101).data[0]).toBe(0x80);
  });

  it("puts the leftmost pixel in the top bit and leaves the bits past a 577-dot edge clear", () => {
    const width = 577;
    const pixels = new Uint8ClampedArray(width * 2 * 4);
    const ink = (x: number, y: number) => pixels.set([0, 0, 0, 255], (y * width + x) * 4);
    for (let x = 0; x < width; x++) ink(x, 1); // row 1 fully black
    ink(0, 0);
    ink(9, 0);
    const mono = toMonoBitmap(pixels, width, 2);
    expect(mono.bytesPerRow).toBe(73);
    expect(mono.height).toBe(2);
    const row0 = mono.data.subarray(0, 73);
    const row1 = mono.data.subarray(73, 146);
    expect(row0[0]).toBe(0x80);
    expect(row0[1]).toBe(0x40);
    expect(row0.subarray(2).every((b) => b === 0)).toBe(true);
    expect(row1.subarray(0, 72).every((b) => b === 0xff)).toBe(true);
    expect(row1[72]).toBe(0x80);
  });
});

describe("trimBlankRows", () => {
  it.each([
    { name: "ink on row 10 of 500 keeps 35 rows", ink: [10], height: 500, margin: 24, kept: 35 },
    { name: "all white keeps 1 + margin rows", ink: [], height: 500, margin: 24, kept: 25 },
    { name: "ink on row 0 only counts like white", ink: [0], height: 500, margin: 8, kept: 9 },
    { name: "ink on the last row keeps all", ink: [3, 499], height: 500, margin: 24, kept: 500 },
    { name: "a margin past the end keeps the height", ink: [5], height: 20, margin: 24, kept: 20 },
    { name: "an empty image stays empty", ink: [], height: 0, margin: 24, kept: 0 },
  ])("$name", ({ ink, height, margin, kept }) => {
    const image = blankWithInkOn(ink, height);
    const trimmed = trimBlankRows(image, margin);
    expect(trimmed.height).toBe(kept);
    expect(trimmed.bytesPerRow).toBe(image.bytesPerRow);
    expect(trimmed.data).toEqual(image.data.subarray(0, kept * image.bytesPerRow));
  });

  it("keeps 24 rows of margin by default", () => {
    expect(trimBlankRows(blankWithInkOn([10], 500)).height).toBe(35);
  });
});

describe("escposRaster", () => {
  const tiny: MonoBitmap = {
    data: Uint8Array.from([0xf0, 0x0f, 0xaa, 0x55]),
    bytesPerRow: 2,
    height: 2,
  };

  it("writes initialise, one band, feed and partial cut byte for byte", () => {
    expect(Array.from(escposRaster(tiny))).toEqual([
      0x1b, 0x40, 0x1d, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00, 0xf0, 0x0f, 0xaa, 0x55, 0x1b,
      0x64, 0x04, 0x1d, 0x56, 0x42, 0x00,
    ]);
  });

  it.each([
    { cut: undefined, tail: [0x1b, 0x64, 0x04, 0x1d, 0x56, 0x42, 0x00] },
    { cut: true, tail: [0x1b, 0x64, 0x04, 0x1d, 0x56, 0x42, 0x00] },
    { cut: false, tail: [0xaa, 0x55, 0x1b, 0x64, 0x04] },
  ])("ends with the cut unless cut is false ($cut)", ({ cut, tail }) => {
    const bytes = escposRaster(tiny, { cut });
    expect(Array.from(bytes.subarray(bytes.length - tail.length))).toEqual(tail);
  });

  it("feeds the lines it is given", () => {
    const commands = parseEscPos(escposRaster(tiny, { feedLines: 2, cut: false }));
    expect(commands.at(-1)).toEqual({ kind: "feed", lines: 2 });
  });

  it.each([
    { width: PAPER_DOTS[80], height: 600, bands: [256, 256, 88], header: [0x48, 0x00] },
    { width: PAPER_DOTS[58], height: 256, bands: [256], header: [0x30, 0x00] },
    { width: 577, height: 257, bands: [256, 1], header: [0x49, 0x00] },
    { width: 2048 + 8, height: 3, bands: [3], header: [0x01, 0x01] },
    { width: 1, height: 1, bands: [1], header: [0x01, 0x00] },
    { width: 576, height: 0, bands: [], header: undefined },
  ])("a $width × $height image comes back unchanged from bands of $bands", (example) => {
    const { width, height, bands, header } = example;
    const image = noiseBitmap(width, height, width * 7919 + height);
    const bytes = escposRaster(image);
    const commands = parseEscPos(bytes);

    expect(commands.map((c) => c.kind)).toEqual([
      "init",
      ...bands.map(() => "raster"),
      "feed",
      "cut",
    ]);
    const rasters = commands.filter((c) => c.kind === "raster");
    expect(rasters.map((band) => band.rows)).toEqual(bands);
    expect(rasters.every((band) => band.mode === 0)).toBe(true);
    if (header) expect(Array.from(bytes.subarray(6, 8))).toEqual(header);
    expect(commands.at(-2)).toEqual({ kind: "feed", lines: 4 });
    expect(commands.at(-1)).toEqual({ kind: "cut", mode: 0x42, n: 0 });

    const rebuilt = rasterImage(commands);
    expect(rebuilt.height).toBe(image.height);
    if (height > 0) expect(rebuilt.bytesPerRow).toBe(image.bytesPerRow);
    expect(rebuilt.data).toEqual(image.data);
  });

  it("carries a drawn receipt through trimming to the printer unchanged", () => {
    const width = PAPER_DOTS[58];
    const height = 300;
    const pixels = new Uint8ClampedArray(width * height * 4);
    for (let y = 20; y < 40; y++) {
      for (let x = 100; x < 200; x++) pixels.set([17, 24, 39, 255], (y * width + x) * 4);
    }
    const trimmed = trimBlankRows(toMonoBitmap(pixels, width, height), 24);
    expect(trimmed.height).toBe(64);

    const rebuilt = rasterImage(parseEscPos(escposRaster(trimmed, { cut: false })));
    expect(rebuilt).toEqual(trimmed);
    const row = rebuilt.data.subarray(30 * 48, 31 * 48);
    // Dots 100 to 199: half of byte 12, bytes 13 to 24 whole, nothing from byte 25.
    expect(Array.from(row.subarray(12, 26))).toEqual([0x0f, ...Array(12).fill(0xff), 0x00]);
  });
});

describe("drawerKickBytes", () => {
  it("is the 12 bytes that pulse pin 2 and then pin 5", () => {
    const bytes = drawerKickBytes();
    expect(Array.from(bytes)).toEqual([
      0x1b, 0x40, 0x1b, 0x70, 0x00, 0x19, 0xfa, 0x1b, 0x70, 0x01, 0x19, 0xfa,
    ]);
    expect(parseEscPos(bytes)).toEqual([
      { kind: "init" },
      { kind: "pulse", pin: 0, onMs: 50, offMs: 500 },
      { kind: "pulse", pin: 1, onMs: 50, offMs: 500 },
    ]);
  });
});

describe("the test parser", () => {
  it.each([
    { name: "an unknown command", bytes: [0x1b, 0x40, 0x1b, 0x21, 0x00] },
    { name: "a band cut short", bytes: [0x1d, 0x76, 0x30, 0x00, 0x01, 0x00, 0x02, 0x00, 0xff] },
  ])("refuses $name", ({ bytes }) => {
    expect(() => parseEscPos(Uint8Array.from(bytes))).toThrow();
  });
});

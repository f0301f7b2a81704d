import {
  BinaryBitmap,
  Code128Reader,
  GlobalHistogramBinarizer,
  RGBLuminanceSource,
} from "@zxing/library";
import { describe, expect, it } from "vitest";
import {
  CODE128B_ERROR,
  CODE128C_ERROR,
  CODE128_PATTERNS,
  CODE128_START_B,
  CODE128_START_C,
  CODE128_STOP,
  code128B,
  code128Bars,
  code128C,
  code128Modules,
  type Code128Layout,
} from "./code128";
import { invoiceCode } from "./invoiceCode";

const PAPER_80_DOTS = 576;
const PAPER_58_DOTS = 384;
const ROWS = 8;

/** Paints the layout as a printer would (black bars on white paper) into a grey-scale image. */
function renderLuminance(layout: Code128Layout, available: number): Uint8ClampedArray {
  const row = new Uint8ClampedArray(available).fill(255);
  for (const bar of layout.bars) {
    row.fill(0, layout.left + bar.x, layout.left + bar.x + bar.width);
  }
  const image = new Uint8ClampedArray(available * ROWS);
  for (let y = 0; y < ROWS; y++) image.set(row, y * available);
  return image;
}

/** Reads the symbol back with ZXing, which knows nothing of our tables. */
function decode(text: string, available: number): string {
  const layout = code128Bars(text, available);
  const source = new RGBLuminanceSource(renderLuminance(layout, available), available, ROWS);
  return new Code128Reader()
    .decode(new BinaryBitmap(new GlobalHistogramBinarizer(source)))
    .getText();
}

function valuesOf(modules: number[], skip: number): string[] {
  const patterns: string[] = [];
  for (let i = skip; i + 6 <= modules.length - CODE128_STOP.length; i += 6)
    patterns.push(modules.slice(i, i + 6).join(""));
  return patterns;
}

describe("Code 128 patterns", () => {
  it("has 103 distinct data patterns of 11 modules, three bars and three spaces", () => {
    expect(CODE128_PATTERNS).toHaveLength(103);
    expect(new Set(CODE128_PATTERNS).size).toBe(103);
    for (const pattern of [...CODE128_PATTERNS, CODE128_START_B, CODE128_START_C]) {
      expect(pattern).toMatch(/^[1-4]{6}$/);
      expect([...pattern].reduce((s, d) => s + Number(d), 0)).toBe(11);
    }
    expect([...CODE128_STOP].reduce((s, d) => s + Number(d), 0)).toBe(13);
  });
});

describe("code set choice and check value", () => {
  it("encodes 1234 in set C with values 12 and 34 and check value 82", () => {
    const modules = code128Modules("1234");
    expect(modules.slice(0, 6).join("")).toBe(CODE128_START_C);
    expect(valuesOf(modules, 6)).toEqual([
      CODE128_PATTERNS[12],
      CODE128_PATTERNS[34],
      CODE128_PATTERNS[82],
    ]);
    expect(modules.slice(-7).join("")).toBe(CODE128_STOP);
  });

  it("encodes a digit text of odd length in set B", () => {
    const modules = code128Modules("123");
    expect(modules.slice(0, 6).join("")).toBe(CODE128_START_B);
    // "1","2","3" are values 17, 18, 19; check = (104 + 17 + 36 + 57) mod 103 = 8.
    expect(valuesOf(modules, 6)).toEqual([17, 18, 19, 8].map((v) => CODE128_PATTERNS[v]));
  });

  it.each([
    ["empty text in set B", () => code128Modules(""), CODE128B_ERROR],
    ["bars of the empty text", () => code128Bars("", PAPER_80_DOTS), CODE128B_ERROR],
    ["Arabic letters", () => code128B("فاتورة"), CODE128B_ERROR],
    ["a control character", () => code128B("A\tB"), CODE128B_ERROR],
    ["odd digits in set C", () => code128C("123"), CODE128C_ERROR],
    ["letters in set C", () => code128C("12AB"), CODE128C_ERROR],
    ["empty set C", () => code128C(""), CODE128C_ERROR],
  ])("refuses %s", (_label, encode, message) => {
    expect(encode).toThrow(message);
  });
});

describe("code128Bars layout", () => {
  const code = invoiceCode({ id: "INV-1001-K3Z", number: 1001 });

  it.each([
    [PAPER_80_DOTS, 4, 404, 80, 86],
    [PAPER_58_DOTS, 3, 303, 60, 40],
  ])(
    "lays an invoice code out on %i dots with %i-dot modules",
    (available, moduleDots, width, height, left) => {
      const layout = code128Bars(code, available);
      expect(layout).toMatchObject({ width, height, left });
      expect(layout.bars[0]).toEqual({ x: 0, width: 2 * moduleDots });
      const last = layout.bars[layout.bars.length - 1];
      expect(last.x + last.width).toBe(width);
    },
  );

  it("answers zero-width modules when the room is too narrow", () => {
    const layout = code128Bars(code, 100);
    expect(layout.width).toBe(0);
    expect(layout.bars.every((bar) => bar.width === 0)).toBe(true);
  });
});

describe("symbols decode back with ZXing", () => {
  it.each([
    ["invoice code", invoiceCode({ id: "INV-1001-K3Z", number: 1001 })],
    ["test receipt", invoiceCode({ id: "TEST", number: 0 })],
    ["linked-till number", invoiceCode({ id: "INV-30001001-AB1", number: 30_001_001 })],
    ["product code", "210000010019"],
    ["odd digits (set B)", "12345"],
    ["mixed text", "SKU-42 a/b"],
  ])("%s on 80 mm and 58 mm paper", (_label, text) => {
    expect(decode(text, PAPER_80_DOTS)).toBe(text);
    expect(decode(text, PAPER_58_DOTS)).toBe(text);
  });

  it("covers every set C value and every check value", () => {
    const pairs = Array.from({ length: 100 }, (_, v) => String(v).padStart(2, "0"));
    // Check values 102, 0 and 1 are out of reach of one pair.
    for (const text of [...pairs, "0050", "0150", "0250"])
      expect(decode(text, PAPER_80_DOTS)).toBe(text);
  });

  it("covers every printable character in set B", () => {
    for (let c = 0x20; c <= 0x7e; c++) {
      const text = `${String.fromCharCode(c)}x`;
      expect(decode(text, PAPER_80_DOTS)).toBe(text);
    }
  });
});

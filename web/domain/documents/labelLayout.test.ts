import { describe, expect, it } from "vitest";
import {
  labelSizes,
  labelSlot,
  qrPlacement,
  qrSymbol,
  sheetCount,
  thermalLabelHeight,
} from "./labelLayout";

describe("label sheets", () => {
  it.each([
    [0, { sheet: 0, x: 1671, y: 18, w: 791, h: 403 }],
    [1, { sheet: 0, x: 845, y: 18, w: 791, h: 403 }],
    [2, { sheet: 0, x: 18, y: 18, w: 791, h: 403 }],
    [3, { sheet: 0, x: 1671, y: 457, w: 791, h: 403 }],
    [23, { sheet: 0, x: 18, y: 3088, w: 791, h: 403 }],
    [24, { sheet: 1, x: 1671, y: 18, w: 791, h: 403 }],
  ])("label %i stands at %j", (index, slot) => {
    expect(labelSlot(index)).toEqual(slot);
  });

  it.each([
    [1, 1],
    [24, 1],
    [25, 2],
    [48, 2],
    [49, 3],
  ])("%i labels take %i sheets", (labels, sheets) => {
    expect(sheetCount(labels)).toBe(sheets);
  });

  it("keeps every label inside the sheet", () => {
    for (let i = 0; i < 24; i++) {
      const { x, y, w, h } = labelSlot(i);
      expect(x + w).toBeLessThanOrEqual(2480);
      expect(y + h).toBeLessThanOrEqual(3508);
    }
  });
});

describe("inside a label", () => {
  it.each([
    [403, { padding: 24, qr: 226, name: 34, price: 48, small: 24 }],
    [238, { padding: 14, qr: 133, name: 20, price: 29, small: 14 }],
  ])("a box %i high", (h, sizes) => {
    expect(labelSizes(h)).toEqual(sizes);
  });

  it.each([
    [384, 238],
    [576, 357],
  ])("a thermal label %i dots wide is %i high", (dots, height) => {
    expect(thermalLabelHeight(dots)).toBe(height);
  });
});

describe("QR symbols", () => {
  it.each([
    ["6281234567890", 21],
    ["12345678901234567890", 21],
  ])("%s is a symbol of %i modules at level M with its three finder patterns", (code, size) => {
    const symbol = qrSymbol(code);
    expect(symbol.size).toBe(size);
    // The finder patterns' dark 7 × 7 rims in three corners, light just inside.
    for (const [x, y] of [
      [0, 0],
      [size - 7, 0],
      [0, size - 7],
    ]) {
      expect([symbol.dark(x, y), symbol.dark(x + 6, y + 6), symbol.dark(x + 1, y + 1)]).toEqual([
        true,
        true,
        false,
      ]);
    }
  });

  it("differs between codes", () => {
    const a = qrSymbol("6281234567890");
    const b = qrSymbol("6281234567891");
    const cells = (s: ReturnType<typeof qrSymbol>) =>
      Array.from({ length: s.size * s.size }, (_, i) => s.dark(i % s.size, Math.floor(i / s.size)));
    expect(cells(a)).not.toEqual(cells(b));
  });

  it.each([
    [21, 226, { module: 9, offset: 18 }],
    [21, 133, { module: 5, offset: 14 }],
    [25, 100, { module: 3, offset: 12 }],
  ])("%i modules in a %i-pixel square", (modules, square, placement) => {
    expect(qrPlacement(modules, square)).toEqual(placement);
  });
});

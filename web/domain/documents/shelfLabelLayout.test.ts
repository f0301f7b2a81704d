import { describe, expect, it } from "vitest";
import { halfEm, textOf, textsOf } from "./documentTesting";
import { labelSlot, labelSizes, qrSymbol } from "./labelLayout";
import {
  labelPriceText,
  labelSheetPage,
  thermalLabelPage,
  wrapName,
  type ShelfLabel,
} from "./shelfLabelLayout";

const label = (over: Partial<ShelfLabel> = {}): ShelfLabel => ({
  name: "رز بسمتي",
  code: "6291041500213",
  price: 1250.5,
  unit: null,
  ...over,
});

describe("a shelf label", () => {
  it.each([
    [1250.5, "1,250.5 ل.س"],
    [1000, "1,000 ل.س"],
    [0.125, "0.13 ل.س"],
  ])("writes the price %s as %s", (price, text) => {
    expect(labelPriceText(price)).toBe(text);
  });

  it.each([
    ["كيلو", "للكيلو"],
    ["لتر", "للتر"],
    ["علبة", "لـعلبة"],
  ])("adds the line %s under the price as %s", (unit, text) => {
    const withUnit = thermalLabelPage(label({ unit }), 576, "", halfEm);
    const price = textOf(withUnit, "1,250.5")!;
    const line = textOf(withUnit, text);
    expect(line?.text).toBe(text);
    expect(line!.y).toBeGreaterThan(price.y);
  });

  it("adds no unit line for the piece", () => {
    const page = thermalLabelPage(label(), 576, "", halfEm);
    expect(textOf(page, "ل")).toBeUndefined();
  });

  it("cuts a very long name to two lines, the second ending in …", () => {
    const width = (text: string) => halfEm(text, "700 20px x");
    expect(wrapName("شاي أخضر", 200, width)).toEqual(["شاي أخضر"]);
    const lines = wrapName("علبة شاي أخضر ياسمين فاخر مستورد حجم عائلي كبير", 120, width);
    expect(lines).toHaveLength(2);
    expect(lines[1].endsWith("…")).toBe(true);
    const page = thermalLabelPage(
      label({ name: "علبة شاي أخضر ياسمين فاخر مستورد من الهند حجم عائلي كبير جدا" }),
      576,
      "",
      halfEm,
    );
    const names = textsOf(page).filter((op) => op.font.startsWith("700 30px"));
    expect(names).toHaveLength(2);
    expect(names[1].text.endsWith("…")).toBe(true);
    const column = 576 - labelSizes(357).qr - 3 * labelSizes(357).padding;
    for (const op of names) expect(halfEm(op.text, op.font)).toBeLessThanOrEqual(column);
  });

  it.each([
    { case: "a word with no space", name: "فلافل".repeat(40) },
    { case: "a pasted code", name: "6291041500213".repeat(6) },
    { case: "Latin before Arabic", name: `${"EXTRAVIRGIN".repeat(6)} زيت زيتون` },
    { case: "emoji", name: "🫒".repeat(60) },
  ])("breaks $case between letters to fill two lines of the column", ({ name }) => {
    const page = thermalLabelPage(label({ name }), 576, "", halfEm);
    const names = textsOf(page).filter((op) => op.font.startsWith("700 30px"));
    const column = 576 - labelSizes(357).qr - 3 * labelSizes(357).padding;
    expect(names).toHaveLength(2);
    expect(name.replace(/\s/g, "").startsWith(names[0].text.replace(/\s/g, ""))).toBe(true);
    expect(halfEm(names[0].text, names[0].font)).toBeGreaterThan(column - 2 * 15);
    expect(names[1].text.endsWith("…")).toBe(true);
    for (const op of names) expect(halfEm(op.text, op.font)).toBeLessThanOrEqual(column);
  });

  it("puts the shop's name first, cut to the column", () => {
    const page = thermalLabelPage(label(), 384, "سوبر ماركت النور والبركة للمواد الغذائية", halfEm);
    const first = textsOf(page)[0];
    expect(first.text.startsWith("سوبر ماركت")).toBe(true);
    expect(first.text.endsWith("…")).toBe(true);
  });

  it("draws the QR modules inside the square and the bars under it, with the digits", () => {
    const page = thermalLabelPage(label(), 576, "", halfEm);
    const { padding: p, qr: q } = labelSizes(357);
    const rects = page.ops.flatMap((op) =>
      op.kind === "rect" && op.color === "#000000" ? [op] : [],
    );
    const inQr = rects.filter((r) => r.y < p + q);
    const bars = rects.filter((r) => r.y >= p + q);
    const modules = inQr.reduce((sum, r) => sum + r.w * r.h, 0);
    const symbol = qrSymbol("6291041500213");
    let dark = 0;
    for (let y = 0; y < symbol.size; y++)
      for (let x = 0; x < symbol.size; x++) if (symbol.dark(x, y)) dark++;
    const module = Math.floor(q / (symbol.size + 4));
    expect(modules).toBe(dark * module * module);
    for (const r of inQr) {
      expect(r.x).toBeGreaterThanOrEqual(p);
      expect(r.x + r.w).toBeLessThanOrEqual(p + q);
    }
    expect(bars.length).toBeGreaterThan(20);
    expect(new Set(bars.map((r) => r.y)).size).toBe(1);
    expect(textsOf(page).at(-1)).toMatchObject({ text: "6291041500213", direction: "ltr" });
  });

  it("draws no barcode for a code Code 128 cannot hold", () => {
    const page = thermalLabelPage(label({ code: "رمز١٢٣٤" }), 576, "", halfEm);
    const { padding: p, qr: q } = labelSizes(357);
    const below = page.ops.filter((op) => op.kind === "rect" && op.y >= p + q);
    expect(below).toEqual([]);
  });
});

describe("label sheets", () => {
  it("puts the 25th label alone at the top right of the second sheet", () => {
    const labels = Array.from({ length: 25 }, (_, i) => label({ name: `صنف ${i + 1}` }));
    const second = labelSheetPage(labels, 1, "", halfEm);
    expect([second.width, second.height]).toEqual([2480, 3508]);
    const names = textsOf(second).filter((op) => op.text.startsWith("صنف"));
    expect(names.map((op) => op.text)).toEqual(["صنف 25"]);
    const slot = labelSlot(24);
    expect(slot).toMatchObject({ sheet: 1, y: 18 });
    expect(names[0].x).toBe(slot.x + slot.w - labelSizes(slot.h).padding);
    expect(second.ops[0]).toMatchObject({ kind: "rect", x: slot.x, y: slot.y, color: "#FFFFFF" });
  });

  it("draws a product asked three times three times in a row", () => {
    const labels = [
      label({ name: "أ" }),
      ...Array(3).fill(label({ name: "ب" })),
      label({ name: "ج" }),
    ];
    const page = labelSheetPage(labels, 0, "", halfEm);
    const names = textsOf(page).filter((op) => op.font.startsWith("700 34px"));
    expect(names.map((op) => op.text)).toEqual(["أ", "ب", "ب", "ب", "ج"]);
  });
});

import { describe, expect, it } from "vitest";
import {
  type Modifier,
  modifiersKey,
  modifiersLine,
  modifiersToText,
  parseModifiersText,
  splitModifiers,
} from "./modifiers";

const mod = (name: string, price: number, note?: boolean): Modifier => ({
  id: `MOD${name}`,
  name,
  price,
  note,
});

describe("parseModifiersText", () => {
  it("reads one modifier a line, skipping blank lines and nameless ones", () => {
    const parsed = parseModifiersText(
      " جبنة = 500 \n\nبدون بصل\n=300\nحار=-2\nصوص=abc\nكبير=1000=9",
    );
    expect(parsed.map(({ name, price }) => [name, price])).toEqual([
      ["جبنة", 500],
      ["بدون بصل", 0],
      ["حار", 0],
      ["صوص", 0],
      ["كبير", 1000],
    ]);
    expect(new Set(parsed.map((modifier) => modifier.id)).size).toBe(parsed.length);
    expect(parsed[0].id).toMatch(/^MOD[0-9A-Z]+$/);
  });

  it("round-trips through modifiersToText", () => {
    const text = modifiersToText([mod("جبنة", 500), mod("زعتر", 0)]);
    expect(text).toBe("جبنة=500\nزعتر=0");
    expect(parseModifiersText(text).map(({ name, price }) => ({ name, price }))).toEqual([
      { name: "جبنة", price: 500 },
      { name: "زعتر", price: 0 },
    ]);
  });
});

describe("modifiersKey", () => {
  it("ignores order and ids but tells notes, names and prices apart", () => {
    const key = modifiersKey([mod("جبنة", 500), mod("حار", 0)]);
    expect(modifiersKey([{ ...mod("حار", 0), id: "X" }, mod("جبنة", 500)])).toBe(key);
    expect(modifiersKey([mod("جبنة", 500), mod("حار", 0, true)])).not.toBe(key);
    expect(modifiersKey([mod("جبنة", 250), mod("حار", 0)])).not.toBe(key);
    expect(modifiersKey([])).toBe("");
    expect(modifiersKey(undefined)).toBe("");
  });
});

describe("modifier lines", () => {
  it.each<[string, Modifier[], { extras: string; note: string }, string]>([
    [
      "extras and notes",
      [mod("جبنة", 500), mod("بلا ملح", 0, true), mod("حار", 0), mod("سريع", 0, true)],
      { extras: "+ جبنة · + حار", note: "بلا ملح، سريع" },
      "+ جبنة · + حار · ملاحظة: بلا ملح، سريع",
    ],
    ["extras only", [mod("جبنة", 500)], { extras: "+ جبنة", note: "" }, "+ جبنة"],
    ["a note only", [mod("بلا ملح", 0, true)], { extras: "", note: "بلا ملح" }, "ملاحظة: بلا ملح"],
    ["nothing", [], { extras: "", note: "" }, ""],
  ])("%s", (_name, modifiers, split, line) => {
    expect(splitModifiers(modifiers)).toEqual(split);
    expect(modifiersLine(modifiers)).toBe(line);
  });
});

import { describe, expect, it } from "vitest";
import { boundedLines, breakWord, graphemes, wrapText } from "./textWrap";

// One unit a letter as a reader sees it, so an emoji or a marked letter counts once.
const letters = (text: string) => graphemes(text).length;

describe("wrapText", () => {
  it.each([
    { text: "a bb ccc dddd", max: 6, lines: ["a bb", "ccc", "dddd"] },
    { text: "  spaced   out  ", max: 20, lines: ["spaced out"] },
    { text: "", max: 5, lines: [""] },
    { text: "enormousword a", max: 5, lines: ["enorm", "ouswo", "rd a"] },
    { text: "xy enormousword", max: 5, lines: ["xy", "enorm", "ouswo", "rd"] },
    { text: "شاورما_دجاج_بالثوم", max: 7, lines: ["شاورما_", "دجاج_با", "لثوم"] },
    { text: "ab 👨‍👩‍👧‍👦👍🏽xyz", max: 3, lines: ["ab", "👨‍👩‍👧‍👦👍🏽x", "yz"] },
    { text: "مُحَمَّدٌ", max: 3, lines: ["مُحَمَّ", "دٌ"] },
    { text: "كود ABC123456789XYZ صنف", max: 8, lines: ["كود", "ABC12345", "6789XYZ", "صنف"] },
  ])("wraps «$text» at $max into $lines", ({ text, max, lines }) => {
    const wrapped = wrapText(text, max, letters);
    expect(wrapped).toEqual(lines);
    for (const line of wrapped) expect(letters(line)).toBeLessThanOrEqual(max);
  });

  it("gives every letter a line of its own when not even one fits, and ends", () => {
    expect(wrapText("abc", 1, (t) => 2 * t.length)).toEqual(["a", "b", "c"]);
  });
});

describe("breakWord", () => {
  it.each([
    { word: "x".repeat(10_000), max: 37 },
    { word: "ب".repeat(999), max: 40 },
    { word: "🍕".repeat(50), max: 7 },
  ])(
    "cuts a word of $word.length code units into full pieces that give it back whole",
    ({ word, max }) => {
      const pieces = breakWord(word, max, letters);
      expect(pieces.join("")).toBe(word);
      expect(pieces.slice(0, -1).every((piece) => letters(piece) === max)).toBe(true);
      expect(letters(pieces.at(-1)!)).toBeLessThanOrEqual(max);
    },
  );
});

describe("boundedLines", () => {
  it.each([
    { text: "a bb ccc", most: 2, max: 4, lines: ["a bb", "ccc"] },
    { text: "a bb ccc dddd", most: 2, max: 4, lines: ["a bb", "ccc…"] },
    { text: "a bb cccc dddd", most: 2, max: 4, lines: ["a bb", "ccc…"] },
    { text: "ب".repeat(10_000), most: 3, max: 5, lines: ["ببببب", "ببببب", "بببب…"] },
    {
      text: `ab ${"x".repeat(10_000)}`,
      most: 3,
      max: 50,
      lines: ["ab", "x".repeat(50), `${"x".repeat(49)}…`],
    },
  ])("keeps «$text» to $most lines of $max", ({ text, most, max, lines }) => {
    expect(boundedLines(text, most, max, letters)).toEqual(lines);
  });
});

import { describe, expect, it } from "vitest";
import { cutToCodePoints } from "./text";

describe("cutToCodePoints", () => {
  it.each<[string, string, number, string]>([
    ["a short text unchanged", "شاي", 80, "شاي"],
    ["Arabic letters", "ابتثجح", 4, "ابتث"],
    ["an emoji at the cut kept whole", "ab😀c", 3, "ab😀"],
    ["only emoji", "😀😀😀", 2, "😀😀"],
    ["a limit of 0", "abc", 0, ""],
  ])("%s", (_case, text, max, expected) => {
    expect(cutToCodePoints(text, max)).toBe(expected);
  });

  it("never leaves a lone surrogate behind", () => {
    // 80 UTF-16 units would end in the middle of the 40th pizza.
    expect(cutToCodePoints("🍕".repeat(100), 80)).toBe("🍕".repeat(80));
  });
});

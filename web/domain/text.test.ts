import { describe, expect, it } from "vitest";
import { cutToCodePoints } from "./text";

describe("cutToCodePoints", () => {
  const family = "👨‍👩‍👧"; // five code points
  const flag = "🇸🇾"; // two code points
  it.each<[string, string, number, string]>([
    ["a short text unchanged", "شاي", 80, "شاي"],
    ["Arabic letters", "ابتثجح", 4, "ابتث"],
    ["an emoji at the cut kept whole", "ab😀c", 3, "ab😀"],
    ["only emoji", "😀😀😀", 2, "😀😀"],
    ["a limit of 0", "abc", 0, ""],
    ["a flag that does not fit left out", `ab${flag}`, 3, "ab"],
    ["a flag that fits kept", `ab${flag}c`, 4, `ab${flag}`],
    ["a family that does not fit left out", `${"x".repeat(77)}${family}`, 80, "x".repeat(77)],
    ["a skin tone kept with its hand", `${"x".repeat(78)}👍🏽z`, 80, `${"x".repeat(78)}👍🏽`],
    ["a letter with its mark kept together", "ab" + "e\u0301", 3, "ab"],
  ])("%s", (_case, text, max, expected) => {
    expect(cutToCodePoints(text, max)).toBe(expected);
  });

  it("never leaves a lone surrogate behind", () => {
    // 80 UTF-16 units would end in the middle of the 40th pizza.
    expect(cutToCodePoints("🍕".repeat(100), 80)).toBe("🍕".repeat(80));
  });
});

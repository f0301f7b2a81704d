import { describe, expect, it } from "vitest";
import { drawerDifferenceText, differenceTone, signedMoney } from "./drawerText";

describe("drawer texts", () => {
  it.each([
    [0, "مطابق", "ok"],
    [0.001, "مطابق", "ok"],
    [-9.5, "عجز 9.5 ل.س", "short"],
    [1250, "زيادة 1,250 ل.س", "over"],
  ])("a difference of %d reads %s", (difference, text, tone) => {
    expect(drawerDifferenceText(difference)).toBe(text);
    expect(differenceTone(difference)).toBe(tone);
  });

  it.each<[number, boolean, string]>([
    [0, true, "—"],
    [-2000, false, "−2,000 ل.س"],
    [2000, true, "+2,000 ل.س"],
    [2000, false, "2,000 ل.س"],
  ])("the movement %d (plus %s) reads %s", (amount, plus, text) => {
    expect(signedMoney(amount, plus)).toBe(text);
  });
});

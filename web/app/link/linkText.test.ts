import { describe, expect, it } from "vitest";
import { linkChipText, salesCountText } from "./linkText";

describe("salesCountText", () => {
  it.each([
    [1, "بيعة واحدة"],
    [2, "بيعتان"],
    [3, "3 بيعات"],
    [10, "10 بيعات"],
    [11, "11 بيعة"],
    [250, "250 بيعة"],
  ])("%i → %s", (n, text) => {
    expect(salesCountText(n)).toBe(text);
  });
});

describe("linkChipText", () => {
  it.each([
    [true, 4, "متصل بالرئيسي"],
    [false, 0, "غير متصل · البيع يعمل"],
    [false, 2, "غير متصل · بيعتان تنتظر"],
  ])("online %s with %i pending → %s", (online, pending, text) => {
    expect(linkChipText(online, pending)).toBe(text);
  });
});

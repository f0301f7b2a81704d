import { describe, expect, it } from "vitest";
import { unitQuantityText } from "./unitQuantity";

describe("unitQuantityText", () => {
  it.each([
    [1.25, "كيلو", "1.25 كيلو"],
    [2, "كيلو", "2 كيلو"],
    [0.5, "لتر", "0.5 لتر"],
    [1, "قطعة", "قطعة واحدة"],
    [2, "قطعة", "قطعتان"],
    [7, "قطعة", "7 قطع"],
    [11, "قطعة", "11 قطعة"],
    [1500, "قطعة", "1,500 قطعة"],
    [3, "", "3 قطع"],
    [3, null, "3 قطع"],
    [4, "علبة", "4 علب"],
    [12, "كرتون", "12 كرتونًا"],
    [4, "ربطة", "4 ربطة"],
  ])("%s in %s reads %s", (qty, unit, text) => {
    expect(unitQuantityText(qty, unit)).toBe(text);
  });
});

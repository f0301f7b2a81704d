import { describe, expect, it } from "vitest";
import { dishesAlertText, pricePartsText } from "./recipeTexts";

describe("what a sale price is made of", () => {
  it.each([
    [5000, 2000, 3000, "من كل 5,000 ل.س: 2,000 ل.س كلفة، و3,000 ل.س ربح."],
    [5000, 5000, 0, "من كل 5,000 ل.س: 5,000 ل.س كلفة، و0 ل.س ربح."],
    // A loss is said as one, not as a profit of 0.
    [5000, 7500, -2500, "من كل 5,000 ل.س: 7,500 ل.س كلفة، وخسارة 2,500 ل.س."],
  ])("price %i, cost %i", (price, cost, profit, text) => {
    expect(pricePartsText(price, cost, profit)).toBe(text);
  });
});

describe("the alert over dishes that earn too little", () => {
  it.each([
    [1, "طبق واحد ربحه أقل مما حددته أو يخسر. تجده أول القائمة."],
    [2, "طبقان ربحهما أقل مما حددته أو يخسران. تجدهما أول القائمة."],
    [3, "3 أطباق ربحها أقل مما حددته أو تخسر. تجدها أول القائمة."],
    [11, "11 طبقًا ربحها أقل مما حددته أو تخسر. تجدها أول القائمة."],
  ])("%i", (count, text) => {
    expect(dishesAlertText(count)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { appliedText, previewLines, roundingExample, type RepricingRow } from "./dollarRateText";

const row = (fields: Partial<RepricingRow>): RepricingRow => ({
  id: "p",
  name: "زيت",
  dollar_price: 2,
  old_sell: 29000,
  new_sell: 30000,
  old_buy: 20000,
  new_buy: 20000,
  recipe_cost: false,
  ...fields,
});

describe("the rounding example", () => {
  it.each([
    [500, "مثال: لأقرب 500 ← 4,750 تصبح 5,000، و4,700 تصبح 4,500."],
    [250, "مثال: لأقرب 250 ← 2,375 تصبح 2,500، و2,350 تصبح 2,250."],
    [1000, "مثال: لأقرب 1,000 ← 9,500 تصبح 10,000، و9,400 تصبح 9,000."],
  ])("for a step of %i", (step, text) => {
    expect(roundingExample(step)).toBe(text);
  });
});

describe("the preview", () => {
  it("lists sale prices with their dollar price, and a cost that alone moves with its source", () => {
    expect(
      previewLines([
        row({ name: "زيت", dollar_price: 1.03, old_sell: 15000, new_sell: 15500 }),
        row({
          name: "برغر",
          old_sell: 45000,
          new_sell: 45000,
          old_buy: 24000,
          new_buy: 25500,
          recipe_cost: true,
        }),
        row({ name: "سكر", old_sell: 9000, new_sell: 9000, old_buy: 7000, new_buy: 7300 }),
      ]),
    ).toEqual([
      "سيتغيّر سعر أو كلفة 3 أصناف:",
      "زيت (1.03$): 15,000 ل.س ← 15,500 ل.س",
      "برغر (الكلفة من الوصفة): 24,000 ل.س ← 25,500 ل.س",
      "سكر (الكلفة): 7,000 ل.س ← 7,300 ل.س",
    ]);
  });

  it("says only prices change when every sale price moves, and counts what is past the eighth", () => {
    const rows = Array.from({ length: 11 }, (_, index) =>
      row({ id: `p${index}`, name: `صنف ${index + 1}` }),
    );
    const lines = previewLines(rows);
    expect(lines[0]).toBe("سيتغيّر سعر 11 صنفًا:");
    expect(lines.slice(1, -1)).toHaveLength(8);
    expect(lines.at(-1)).toBe("و3 أصناف غيرها");
  });

  it("says so when nothing changes", () => {
    expect(previewLines([])).toEqual(["لا يتغيّر أي سعر."]);
  });
});

describe("the applied change", () => {
  it.each([
    [3, 0, "تحدّثت أسعار 3 أصناف بسعر الصرف الجديد"],
    [0, 0, "حُفظ سعر الصرف"],
    [2, 1, "تحدّثت أسعار صنفين بسعر الصرف الجديد، وتغيّرت كلفة صنف واحد من وصفاتها"],
    [12, 0, "تحدّثت أسعار 12 صنفًا بسعر الصرف الجديد"],
    [0, 4, "حُفظ سعر الصرف، وتغيّرت كلفة 4 أصناف من وصفاتها"],
  ])("%i repriced and %i recipe costs", (repriced, costs, text) => {
    expect(appliedText(repriced, costs)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { amendmentToast, returnToast } from "./moneyTexts";

const DONE = "تم الترجيع وتعديل المبيعات والمخزون";

describe("the toast after a return", () => {
  it.each([
    ["cash", 50, `${DONE}. أرجع 50 ل.س للزبون`],
    ["cash", -50, `${DONE}. اقبض 50 ل.س من الزبون`],
    ["wallet", 50, `${DONE}. أرجع 50 ل.س للزبون`],
    ["wallet", -50, `${DONE}. اقبض 50 ل.س من الزبون`],
    ["card", -50, `${DONE}. اقبض 50 ل.س من الزبون`],
    // A credit sale's refund goes on the customer's account: nothing to hand over or collect.
    ["debt", 50, `${DONE}، وتحدّث حساب الزبون (−50 ل.س)`],
    ["debt", -50, `${DONE}، وتحدّث حساب الزبون (+50 ل.س)`],
    ["debt", 0, DONE],
    ["cash", 0, DONE],
    ["cash", 0.001, DONE],
    ["cash", Number.NaN, DONE],
  ])("a %s sale with a refund of %s says: %s", (payment, refund, text) => {
    expect(returnToast(payment, refund)).toBe(text);
  });
});

describe("the toast after an amendment", () => {
  it.each([
    ["cash", 20, "حُفظ التعديل. اقبض 20 ل.س من الزبون"],
    ["cash", -20, "حُفظ التعديل. أرجع 20 ل.س للزبون"],
    ["debt", 20, "حُفظ التعديل، وتحدّث حساب الزبون (+20 ل.س)"],
    ["debt", -20, "حُفظ التعديل، وتحدّث حساب الزبون (−20 ل.س)"],
    ["debt", 0, "حُفظ التعديل: INV-2"],
  ])("a %s sale changed by %s says: %s", (payment, difference, text) => {
    expect(amendmentToast(payment, difference, "INV-2")).toBe(text);
  });
});

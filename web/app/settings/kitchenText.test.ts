import { describe, expect, it } from "vitest";
import { kitchenOpenToast, tableCountToast, tableCountValue } from "./kitchenText";

describe("the typed table count", () => {
  it.each([
    ["350", 200],
    ["", 0],
    ["abc", 0],
    ["12.9", 12],
    ["-3", 0],
    ["200", 200],
    ["١٢", 12],
    ["۱۲", 12],
    ["0", 0],
  ])("%j is saved as %i", (typed, count) => {
    expect(tableCountValue(typed)).toBe(count);
  });

  it.each([
    [200, "عدد الطاولات: 200"],
    [0, "لا طاولات"],
  ])("%i tables toast %s", (count, text) => {
    expect(tableCountToast(count)).toBe(text);
  });
});

describe("the kitchen window's answer", () => {
  it.each([
    ["second_screen", "فُتحت شاشة المطبخ على الشاشة الثانية"],
    ["opened", "فُتحت شاشة المطبخ في نافذة: اسحبها إلى شاشة المطبخ ثم اضغط زر ملء الشاشة فيها"],
    ["focused", "شاشة المطبخ مفتوحة"],
    ["open", "شاشة المطبخ مفتوحة"],
    ["no_second_screen", "شاشة المطبخ مفتوحة"],
    [null, "شاشة المطبخ مفتوحة"],
  ])("%j toasts %s", (answer, text) => {
    expect(kitchenOpenToast(answer)).toBe(text);
  });
});

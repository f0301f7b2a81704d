import { describe, expect, it } from "vitest";
import {
  countedText,
  DAYS_AFTER,
  DIGITS,
  DISHES,
  INVOICES,
  ITEMS,
  ITEMS_AFTER,
  MINUTES_AFTER,
  PAGES,
  RESULTS,
  SALES,
  SECONDS_AFTER,
} from "./countedNoun";

describe("a count and its noun", () => {
  it.each([
    [0, "لا فواتير", "لا نتائج"],
    [1, "فاتورة واحدة", "نتيجة واحدة"],
    [2, "فاتورتان", "نتيجتان"],
    [3, "3 فواتير", "3 نتائج"],
    [10, "10 فواتير", "10 نتائج"],
    [11, "11 فاتورة", "11 نتيجة"],
    [99, "99 فاتورة", "99 نتيجة"],
    [100, "100 فاتورة", "100 نتيجة"],
    [101, "101 فاتورة", "101 نتيجة"],
    [102, "102 فاتورة", "102 نتيجة"],
    [103, "103 فواتير", "103 نتائج"],
    [110, "110 فواتير", "110 نتائج"],
    [111, "111 فاتورة", "111 نتيجة"],
    [1500, "1,500 فاتورة", "1,500 نتيجة"],
    [2005, "2,005 فواتير", "2,005 نتائج"],
  ])("%i", (n, invoices, results) => {
    expect(countedText(n, INVOICES)).toBe(invoices);
    expect(countedText(n, RESULTS)).toBe(results);
  });

  it.each([
    [1, "يوم"],
    [2, "يومين"],
    [5, "5 أيام"],
    [30, "30 يومًا"],
  ])("%i days after a preposition", (n, text) => {
    expect(countedText(n, DAYS_AFTER)).toBe(text);
  });
});

describe("every noun the program counts", () => {
  it.each([
    ["ITEMS", ITEMS, ["لا أصناف", "صنف واحد", "صنفان", "3 أصناف", "11 صنفًا", "100 صنف"]],
    ["ITEMS_AFTER", ITEMS_AFTER, ["أي صنف", "صنف واحد", "صنفين", "3 أصناف", "11 صنفًا", "100 صنف"]],
    ["DISHES", DISHES, ["لا أطباق", "طبق واحد", "طبقان", "3 أطباق", "11 طبقًا", "100 طبق"]],
    ["SALES", SALES, ["لا بيعات", "بيعة واحدة", "بيعتان", "3 بيعات", "11 بيعة", "100 بيعة"]],
    ["PAGES", PAGES, ["لا صفحات", "صفحة واحدة", "صفحتان", "3 صفحات", "11 صفحة", "100 صفحة"]],
    ["DIGITS", DIGITS, ["لا أرقام", "رقم واحد", "رقمان", "3 أرقام", "11 رقمًا", "100 رقم"]],
    [
      "MINUTES_AFTER",
      MINUTES_AFTER,
      ["أقل من دقيقة", "دقيقة", "دقيقتين", "3 دقائق", "11 دقيقة", "100 دقيقة"],
    ],
    [
      "SECONDS_AFTER",
      SECONDS_AFTER,
      ["لحظات", "ثانية", "ثانيتين", "3 ثوانٍ", "11 ثانية", "100 ثانية"],
    ],
  ] as const)("%s", (_name, noun, texts) => {
    expect([0, 1, 2, 3, 11, 100].map((n) => countedText(n, noun))).toEqual(texts);
  });
});

import { describe, expect, it } from "vitest";
import { countedText, DAYS_AFTER, INVOICES, RESULTS } from "./countedNoun";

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

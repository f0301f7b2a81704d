import { describe, expect, it } from "vitest";
import { dayInSentence, dayText, readTypedDay } from "./typedDay";

describe("readTypedDay", () => {
  it.each([
    ["2026/12/13", "2026-12-13"],
    ["2026-12-13", "2026-12-13"],
    [" 2026.3.1 ", "2026-03-01"],
    ["13/12/2026", "2026-12-13"],
    ["1-3-2026", "2026-03-01"],
    ["٢٠٢٦/١٢/١٣", "2026-12-13"],
    ["۱۳/۱۲/۲۰۲۶", "2026-12-13"],
    ["2024/02/29", "2024-02-29"],
  ])("reads %j as %j", (text, day) => {
    expect(readTypedDay(text)).toBe(day);
  });

  it.each([
    "",
    "2026/12",
    "2026/13/01",
    "2025/02/29",
    "12/31/2026",
    "20261213",
    "26/12/13",
    "2026/12/13/1",
    "ديسمبر 13",
  ])("refuses %j", (text) => {
    expect(readTypedDay(text)).toBeNull();
  });
});

describe("dayText", () => {
  it.each([
    ["2026-12-13", "2026/12/13"],
    ["0099-01-05", "0099/01/05"],
    ["", ""],
    ["2026-02-30", ""],
  ])("writes %j as %j", (day, text) => {
    expect(dayText(day)).toBe(text);
  });

  it("isolates the day left to right inside a sentence", () => {
    expect(`حتى ${dayInSentence("2026-12-13")}.`).toBe("حتى \u20662026/12/13\u2069.");
  });
});

import { describe, expect, it } from "vitest";
import { periodDays, readDayField } from "./accountsPeriod";

describe("the accounts screen's periods", () => {
  const custom = { from: "2026-01-05", to: "" };
  it.each([
    ["month", "2026-03-14", { from_day: "2026-03-01", to_day: null }],
    ["last", "2026-03-14", { from_day: "2026-02-01", to_day: "2026-02-28" }],
    ["last", "2024-03-01", { from_day: "2024-02-01", to_day: "2024-02-29" }],
    ["last", "2026-01-31", { from_day: "2025-12-01", to_day: "2025-12-31" }],
    ["all", "2026-03-14", { from_day: null, to_day: null }],
    ["custom", "2026-03-14", { from_day: "2026-01-05", to_day: null }],
  ] as const)("%s on %s covers %j", (kind, today, days) => {
    expect(periodDays(kind, today, custom)).toEqual(days);
  });
});

describe("a date field's text", () => {
  const today = "2026-03-14";
  it.each([
    ["2026-03-01", "2026-03-01"],
    [" 2026-3-1 ", "2026-03-01"],
    ["2026/03/01", "2026-03-01"],
    ["1/3/2026", "2026-03-01"],
    ["٢٠٢٦-٠٣-٠١", "2026-03-01"],
    ["2026-03-14", "2026-03-14"],
    ["2026-03-15", "2026-03-14"],
    ["2099-01-01", "2026-03-14"],
    ["", null],
    ["2026-02-30", null],
    ["March 1", null],
    ["20260301", null],
  ])("%j reads as %j", (text, day) => {
    expect(readDayField(text, today)).toBe(day);
  });
});

import { describe, expect, it } from "vitest";
import { monthlyEstimate, recurrenceLabel, reportedCategory } from "./expenses";

describe("expenses", () => {
  it.each<[string, Array<{ amount: unknown; recurrence?: unknown }>, number]>([
    [
      "a daily expense counts 30 times, a monthly one once",
      [
        { amount: 10000, recurrence: "daily" },
        { amount: 50000, recurrence: "monthly" },
      ],
      350000,
    ],
    ["a one-off expense counts once", [{ amount: 1200, recurrence: "once" }], 1200],
    ["no recurrence counts once", [{ amount: 7.5 }], 7.5],
    [
      "hundredths add up without drift",
      [{ amount: 0.1, recurrence: "daily" }, { amount: 0.2 }],
      3.2,
    ],
    ["nothing listed", [], 0],
  ])("monthly estimate: %s", (_label, expenses, estimate) => {
    expect(monthlyEstimate(expenses)).toBe(estimate);
  });

  it.each([
    [undefined, "مرة واحدة"],
    ["", "مرة واحدة"],
    ["daily", "يومي"],
    ["monthly", "شهري"],
    ["weekly", "weekly"],
  ])("recurrence %j reads %s", (value, label) => {
    expect(recurrenceLabel(value)).toBe(label);
  });

  it.each([
    [null, "أخرى"],
    ["  ", "أخرى"],
    [" إيجار ", "إيجار"],
  ])("category %j is reported as %s", (category, reported) => {
    expect(reportedCategory(category)).toBe(reported);
  });
});

import { describe, expect, it } from "vitest";
import { refusalOfSync } from "../../test/refusal";
import {
  checkPeriod,
  datesBetween,
  dayHourKeys,
  periodRange,
  shiftPeriod,
  validateDay,
  type ReportPeriod,
} from "./periods";

describe("report periods", () => {
  it.each<[ReportPeriod, string, string, string]>([
    ["week", "2026-01-02", "2025-12-27", "2026-01-02"], // a Friday: the week crosses the year end
    ["week", "2026-01-03", "2026-01-03", "2026-01-09"], // a Saturday starts a new week
    ["week", "2025-12-27", "2025-12-27", "2026-01-02"],
    ["month", "2026-03-31", "2026-03-01", "2026-03-31"],
    ["month", "2024-02-10", "2024-02-01", "2024-02-29"],
    ["day", "2026-03-29", "2026-03-29", "2026-03-29"],
  ])("%s of %s runs %s to %s", (period, day, from, to) => {
    expect(periodRange(period, day)).toEqual({ from_day: from, to_day: to });
  });

  it.each<[ReportPeriod, string, number, string]>([
    ["month", "2026-03-31", -1, "2026-02-01"],
    ["month", "2026-01-15", -1, "2025-12-01"],
    ["month", "2025-12-31", 1, "2026-01-01"],
    ["week", "2026-01-02", -1, "2025-12-20"],
    ["day", "2026-03-01", -1, "2026-02-28"],
    ["day", "2024-03-01", -1, "2024-02-29"],
  ])("%s of %s shifted by %i starts on %s", (period, day, n, first) => {
    expect(shiftPeriod(period, day, n)).toBe(first);
  });

  it("compares March with the whole of February", () => {
    expect(periodRange("month", shiftPeriod("month", "2026-03-31", -1))).toEqual({
      from_day: "2026-02-01",
      to_day: "2026-02-28",
    });
  });

  it.each(["2026-02-30", "2026-13-01", "2026-1-05", " 2026-01-05", "", null, 20260105])(
    "refuses the day %j",
    (day) => {
      expect(refusalOfSync(() => validateDay(day))).toEqual({
        code: "INVALID",
        message: "التاريخ غير صحيح",
      });
    },
  );

  it.each([
    [undefined, "day"],
    ["", "day"],
    ["week", "week"],
    ["month", "month"],
  ])("reads the period %j as %s", (value, period) => {
    expect(checkPeriod(value)).toBe(period);
  });

  it.each(["year", "Day", 7])("refuses the period %j", (value) => {
    expect(refusalOfSync(() => checkPeriod(value))).toEqual({
      code: "INVALID",
      message: "الفترة يوم أو أسبوع أو شهر",
    });
  });

  it("lists a day's hours from the day start round the clock", () => {
    const hours = dayHourKeys(240);
    expect(hours.slice(0, 2)).toEqual(["04", "05"]);
    expect(hours[22]).toBe("02");
    expect(hours.at(-1)).toBe("03");
    expect(new Set(hours).size).toBe(24);
    expect(dayHourKeys(0)[0]).toBe("00");
  });

  it("lists every date of a period across a month end", () => {
    expect(datesBetween("2026-02-27", "2026-03-02")).toEqual([
      "2026-02-27",
      "2026-02-28",
      "2026-03-01",
      "2026-03-02",
    ]);
  });
});

import { describe, expect, it } from "vitest";
import { addDays, addMonths, monthTitle, monthWeeks, WEEKDAYS } from "./calendarMonth";

describe("the calendar's month sheet", () => {
  it("starts the weeks on Saturday, as calendars here do", () => {
    expect(WEEKDAYS.map(({ name }) => name)).toEqual([
      "السبت",
      "الأحد",
      "الاثنين",
      "الثلاثاء",
      "الأربعاء",
      "الخميس",
      "الجمعة",
    ]);
  });

  it.each([
    // 1 December 2026 is a Tuesday: Saturday, Sunday and Monday come before it.
    ["2026-12-13", 3, 31, 5],
    ["2026-08-20", 0, 31, 5],
    // 1 May 2026 is a Friday: the month runs over six weeks.
    ["2026-05-31", 6, 31, 6],
    // 1 February 2025 is a Saturday: four full weeks.
    ["2025-02-10", 0, 28, 4],
    ["2024-02-01", 5, 29, 5],
  ])(
    "lays out the month of %s: %i places before the 1st, %i days, %i weeks",
    (day, lead, days, weeks) => {
      const sheet = monthWeeks(day);
      expect(sheet).toHaveLength(weeks);
      expect(sheet.every((week) => week.length === 7)).toBe(true);
      const cells = sheet.flat();
      expect(cells.findIndex((cell) => cell !== null)).toBe(lead);
      const shown = cells.filter((cell) => cell !== null);
      expect(shown).toHaveLength(days);
      expect(shown[0]).toBe(`${day.slice(0, 8)}01`);
      expect(shown.at(-1)).toBe(`${day.slice(0, 8)}${days}`);
    },
  );

  it.each([
    ["2026-01-31", 1, "2026-02-28"],
    ["2024-03-31", -1, "2024-02-29"],
    ["2026-12-13", 1, "2027-01-13"],
    ["2026-01-15", -1, "2025-12-15"],
  ])("moves %s by %i months to %s", (day, count, moved) => {
    expect(addMonths(day, count)).toBe(moved);
  });

  it.each([
    ["2026-12-31", 1, "2027-01-01"],
    ["2024-03-01", -1, "2024-02-29"],
    ["2026-12-13", -7, "2026-12-06"],
  ])("moves %s by %i days to %s", (day, count, moved) => {
    expect(addDays(day, count)).toBe(moved);
  });

  it("names the month in Arabic with Latin digits", () => {
    expect(monthTitle("2026-12-13")).toBe("ديسمبر 2026");
  });
});

import { describe, expect, it } from "vitest";
import { dayHourKeys } from "./periods";
import { barHeight, barValues, visibleHours } from "./reportChart";

const day = (busy: string[]) =>
  dayHourKeys(240).map((key) => ({
    key,
    invoices: busy.includes(key) ? 1 : 0,
    sales: 0,
    profit: 0,
    expenses: 0,
  }));
const hours = (points: Array<{ key: string }>) =>
  points.length === 0 ? "" : `${points[0].key}–${points.at(-1)!.key} (${points.length})`;

describe("the hours a day's chart shows", () => {
  it.each([
    ["invoices only at 13", ["13"], "07–18 (12)"],
    ["invoices at 13 and 14", ["13", "14"], "08–19 (12)"],
    ["invoices only at 04, the first hour of the day", ["04"], "04–15 (12)"],
    ["invoices only at 03, the last hour of the day", ["03"], "16–03 (12)"],
    ["invoices from 06 to 22", ["06", "22"], "06–22 (17)"],
    ["no invoices", [], ""],
  ])("%s: %s", (_, busy, shown) => {
    expect(hours(visibleHours(day(busy)))).toBe(shown);
  });
});

describe("bars", () => {
  it.each([
    ["a week: sales, profit above 0, expenses", "week", [500, 0, 40]],
    ["a month: sales alone", "month", [500]],
  ] as const)("%s", (_, period, values) => {
    expect(
      barValues(period, { key: "", invoices: 1, sales: 500, profit: -20, expenses: 40 }),
    ).toEqual(values);
  });

  it.each([
    [0, 0, 3],
    [0.5, 0, 50],
    [250, 1000, 25],
    [10, 1000, 3],
    [1000, 1000, 100],
  ])("a value of %s beside a largest of %s stands %s%% high", (value, largest, height) => {
    expect(barHeight(value, largest)).toBe(height);
  });
});

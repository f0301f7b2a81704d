import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { formatDateTime, formatDollars, formatMoney, formatNumber, parseNumber } from "./format";

describe("parseNumber", () => {
  it.each<[unknown, number]>([
    ["12,5", 125],
    ["1,234,567.891", 1234567.891],
    [3.5, 3.5],
    [" 7 ", 7],
    ["-300", -300],
    ["", 0],
    [null, 0],
    [undefined, 0],
    ["abc", 0],
    ["12abc", 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ["-Infinity", 0],
  ])("reads %j as %d", (input, expected) => {
    expect(parseNumber(input)).toBe(expected);
  });
});

describe("formatNumber", () => {
  it.each<[unknown, string]>([
    [1234.5, "1,234.5"],
    [2, "2"],
    [1.23456, "1.235"],
    [1000000, "1,000,000"],
    [0.0004, "0"],
    [0.0005, "0.001"],
    [-0.0005, "-0.001"],
    [-1234.5678, "-1,234.568"],
    ["1,234", "1,234"],
    [-0, "0"],
    [-0.0004, "0"],
    ["-0", "0"],
    [null, "0"],
    ["letters", "0"],
    [Number.POSITIVE_INFINITY, "0"],
  ])("writes %j as %s", (input, expected) => {
    expect(formatNumber(input)).toBe(expected);
  });
});

describe("formatMoney", () => {
  it.each<[unknown, string]>([
    [1500, "1,500 ل.س"],
    [12.5, "12.5 ل.س"],
    // The figure and its sign stay together in a right-to-left line.
    [-300, "\u2066-300\u2069 ل.س"],
    ["1,234,567.891", "1,234,567.89 ل.س"],
    [0.125, "0.13 ل.س"],
    [-0, "0 ل.س"],
    [-0.004, "0 ل.س"],
    [null, "0 ل.س"],
    [undefined, "0 ل.س"],
    ["letters", "0 ل.س"],
  ])("writes %j as %s", (input, expected) => {
    expect(formatMoney(input)).toBe(expected);
  });
});

describe("formatDollars", () => {
  it.each<[unknown, string]>([
    [2.5, "$2.5"],
    [1200, "$1,200"],
    [-5, "$-5"],
    [0, "$0"],
    [-0, "$0"],
    [-0.001, "$0"],
    ["1,000.456", "$1,000.46"],
    ["x", "$0"],
  ])("writes %j as %s", (input, expected) => {
    expect(formatDollars(input)).toBe(expected);
  });
});

describe("formatDateTime", () => {
  const savedZone = process.env.TZ;
  beforeEach(() => {
    process.env.TZ = "Asia/Damascus";
  });
  afterEach(() => {
    process.env.TZ = savedZone;
  });

  it.each<[string | null | undefined]>([
    [""],
    ["   "],
    [null],
    [undefined],
    ["not a date"],
    ["2024-13-45T99:00:00Z"],
  ])("shows %j as a dash", (input) => {
    expect(formatDateTime(input)).toBe("-");
  });

  it("shows a UTC instant at the device's local time", () => {
    const shown = formatDateTime("2024-03-05T14:07:00Z");
    expect(shown).toContain("2024");
    expect(shown).toContain("5:07");
    process.env.TZ = "America/New_York";
    expect(formatDateTime("2024-03-05T14:07:00Z")).toContain("9:07");
  });

  it("moves the date with the time zone across midnight", () => {
    // 22:30 UTC is already the next day in Damascus (UTC+3).
    expect(formatDateTime("2024-11-05T22:30:00Z")).toMatch(/06\D+11\D+2024/);
  });

  it("writes Latin digits only, with Arabic words", () => {
    const shown = formatDateTime("2024-03-05T14:07:00Z");
    expect(shown).not.toMatch(/[\u0660-\u0669\u06F0-\u06F9]/);
    expect(shown).toMatch(/[\u0600-\u06FF]/);
  });
});

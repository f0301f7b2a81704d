import { describe, expect, it } from "vitest";
import { readTypedTime } from "./typedTime";

describe("readTypedTime", () => {
  it.each([
    ["07:05", "07:05"],
    ["7:5", "07:05"],
    [" 21:30 ", "21:30"],
    ["0705", "07:05"],
    ["730", "07:30"],
    ["2359", "23:59"],
    ["9", "09:00"],
    ["0", "00:00"],
    ["21", "21:00"],
    ["9.30", "09:30"],
    ["٩٫٣٠", "09:30"],
    ["٢١:٤٥", "21:45"],
    ["۰۸:۱۵", "08:15"],
    ["٠٧٠٥", "07:05"],
  ])("reads %j as %j", (text, time) => {
    expect(readTypedTime(text)).toBe(time);
  });

  it.each([
    "",
    "24:00",
    "2400",
    "10:60",
    "25",
    "12345",
    "9:300",
    "09:00:00",
    "9 م",
    "9 PM",
    ":30",
    "9:",
    "-1:00",
    "ساعة",
  ])("refuses %j", (text) => {
    expect(readTypedTime(text)).toBeNull();
  });
});

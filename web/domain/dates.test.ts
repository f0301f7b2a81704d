import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  businessDate,
  businessDayStart,
  dayRange,
  dayStartMinute,
  earlierDay,
  localDateKey,
  parseDay,
  sqlBusinessDate,
} from "./dates";

// Local-time rules are checked in fixed zones, never in the machine's own.
function inTimeZone(zone: string): void {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}

const invalidDate = expect.objectContaining({
  name: "DomainError",
  code: "INVALID",
  message: "التاريخ غير صحيح",
});

describe("in Damascus (UTC+3)", () => {
  inTimeZone("Asia/Damascus");

  it.each([
    ["2024-06-05T20:50:00Z", 240, "2024-06-05"], // 23:50 local
    ["2024-06-05T21:10:00Z", 240, "2024-06-05"], // 00:10 local on the 6th
    ["2024-06-05T23:30:00Z", 240, "2024-06-05"], // 02:30 local on the 6th
    ["2024-06-06T00:59:59Z", 240, "2024-06-05"], // 03:59:59 local
    ["2024-06-06T01:00:00Z", 240, "2024-06-06"], // 04:00 local: the new business day
    ["2024-06-05T21:10:00Z", 0, "2024-06-06"], // midnight start: the local date, not the UTC one
    ["2024-06-06T02:59:00Z", 360, "2024-06-05"], // 05:59 local, day starting 06:00
    ["2024-03-01T00:30:00Z", 240, "2024-02-29"], // 03:30 local on 1 March of a leap year
    ["2025-01-01T00:30:00Z", 240, "2024-12-31"], // and across a year
  ])("the sale at %s with day start %s belongs to %s", (iso, dayStart, expected) => {
    expect(businessDate(iso, dayStart)).toBe(expected);
  });

  it("accepts a Date as well as ISO text", () => {
    expect(businessDate(new Date("2024-06-05T23:30:00Z"), 240)).toBe("2024-06-05");
    expect(localDateKey(new Date("2024-06-05T21:10:00Z"))).toBe("2024-06-06");
  });

  it.each([
    ["2024-06-05T23:30:00Z", 0, "2024-06-05T01:00:00.000Z"],
    ["2024-06-06T01:00:00Z", 0, "2024-06-06T01:00:00.000Z"], // exactly at the start
    ["2024-06-05T23:30:00Z", 1, "2024-06-04T01:00:00.000Z"],
    ["2024-03-01T10:00:00Z", 1, "2024-02-29T01:00:00.000Z"],
    ["2024-03-01T10:00:00Z", 7, "2024-02-23T01:00:00.000Z"],
  ])("the business day of %s, %s days back, began at %s", (iso, backDays, expected) => {
    expect(businessDayStart(iso, 240, backDays)).toBe(expected);
  });

  it("ranges from the start of the first business day to the start of the day after the last", () => {
    expect(dayRange("2024-06-01", "2024-06-05", 240)).toEqual({
      from: "2024-06-01T01:00:00.000Z",
      to: "2024-06-06T01:00:00.000Z",
    });
    expect(dayRange("2024-02-29", "2024-02-29", 0)).toEqual({
      from: "2024-02-28T21:00:00.000Z",
      to: "2024-02-29T21:00:00.000Z",
    });
    expect(dayRange("2024-12-31", "2024-12-31", 240).to).toBe("2025-01-01T01:00:00.000Z");
  });

  it("leaves an empty side of a range open", () => {
    expect(dayRange("", "2024-06-05", 240)).toEqual({ from: null, to: "2024-06-06T01:00:00.000Z" });
    expect(dayRange(undefined, null, 240)).toEqual({ from: null, to: null });
  });

  it.each([
    ["2024-02-30"],
    ["2023-02-29"],
    ["2024-13-01"],
    ["2024-00-10"],
    ["2024-6-1"],
    ["2024-06-01T00:00"],
    ["yesterday"],
    [20240601],
  ])("refuses the day %j", (day) => {
    expect(() => dayRange(day, "", 240)).toThrow(invalidDate);
    expect(() => dayRange("", day, 240)).toThrow(invalidDate);
  });

  it("refuses a time that is no instant", () => {
    expect(() => businessDate("not a time", 240)).toThrow(invalidDate);
    expect(() => localDateKey("2024-06-05Tnoon")).toThrow(invalidDate);
  });
});

describe("in New York (behind UTC)", () => {
  inTimeZone("America/New_York");

  it.each([
    ["2024-06-06T03:30:00Z", 240, "2024-06-05"], // 23:30 local on the 5th
    ["2024-06-06T03:30:00Z", 0, "2024-06-05"],
    ["2024-06-06T07:59:00Z", 240, "2024-06-05"], // 03:59 local on the 6th
    ["2024-06-06T08:00:00Z", 240, "2024-06-06"], // 04:00 local
  ])("the sale at %s with day start %s belongs to %s", (iso, dayStart, expected) => {
    expect(businessDate(iso, dayStart)).toBe(expected);
  });

  it("takes the local date of an instant", () => {
    expect(localDateKey("2024-06-06T03:30:00Z")).toBe("2024-06-05");
  });
});

describe("in Berlin, on the days the clocks change", () => {
  inTimeZone("Europe/Berlin");

  // Every 20 minutes over the spring and autumn changes, on either side of the day start.
  const instants = (startIso: string) =>
    Array.from({ length: 24 * 3 * 3 }, (_, i) =>
      new Date(Date.parse(startIso) + i * 20 * 60_000).toISOString(),
    );

  it.each([
    ["spring", "2024-03-29T22:00:00Z"],
    ["autumn", "2024-10-25T22:00:00Z"],
  ])("puts each %s instant into the business day whose range holds it", (_season, startIso) => {
    for (const iso of instants(startIso)) {
      const day = businessDate(iso, 240);
      const { from, to } = dayRange(day, day, 240);
      expect(iso >= from! && iso < to!, `${iso} in ${day} [${from}, ${to})`).toBe(true);
      expect(businessDayStart(iso, 240)).toBe(from);
    }
  });

  it("starts the business day at 04:00 wall-clock time after the clocks went forward", () => {
    expect(businessDate("2024-03-31T01:59:00Z", 240)).toBe("2024-03-30"); // 03:59 CEST
    expect(businessDate("2024-03-31T02:00:00Z", 240)).toBe("2024-03-31"); // 04:00 CEST
  });
});

describe("dayStartMinute", () => {
  it.each<[string, unknown, number]>([
    [
      "a day shop: the middle of the night",
      { working_hours_start: "09:00", working_hours_end: "23:00" },
      240,
    ],
    [
      "a shop closing after midnight",
      { working_hours_start: "10:00", working_hours_end: "02:00" },
      360,
    ],
    [
      "a shop open round the clock",
      { working_hours_start: "08:00", working_hours_end: "08:00" },
      480,
    ],
    ["a one-digit hour", { working_hours_start: "9:30", working_hours_end: "21:30" }, 210],
    [
      "text after the minutes is ignored",
      { working_hours_start: "09:00 ص", working_hours_end: "23:00:00" },
      240,
    ],
    ["only the opening time", { working_hours_start: "09:00" }, 240],
    ["an hour past 23", { working_hours_start: "24:00", working_hours_end: "02:00" }, 240],
    ["a minute past 59", { working_hours_start: "10:60", working_hours_end: "02:00" }, 240],
    ["a time without a colon", { working_hours_start: "1000", working_hours_end: "0200" }, 240],
    ["a time as a number", { working_hours_start: 10, working_hours_end: 2 }, 240],
    ["no settings", null, 240],
    ["settings that are no object", "shop", 240],
  ])("%s", (_label, shop, expected) => {
    expect(dayStartMinute(shop)).toBe(expected);
  });
});

describe("sqlBusinessDate", () => {
  it("groups a column by its local date shifted back by the day start", () => {
    expect(sqlBusinessDate("created_at", 240)).toBe(
      "date(created_at, 'localtime', '-240 minutes')",
    );
    expect(sqlBusinessDate("i.created_at", 0)).toBe(
      "date(i.created_at, 'localtime', '-0 minutes')",
    );
  });

  it.each([[1440], [-1], [1.5], [NaN]])(
    "treats the day start %s as a programming error",
    (dayStart) => {
      expect(() => sqlBusinessDate("created_at", dayStart)).toThrow(`bad day start: ${dayStart}`);
    },
  );

  it("takes only a column name, never other SQL", () => {
    expect(() => sqlBusinessDate("created_at); DELETE FROM invoices; --", 240)).toThrow(
      "bad column",
    );
  });
});

describe("parseDay", () => {
  it.each<[unknown, number | null]>([
    ["2024-02-29", Date.UTC(2024, 1, 29)],
    [" 2024-01-05 ", Date.UTC(2024, 0, 5)],
    ["2023-02-29", null],
    ["2024-02-30", null],
    ["2024-04-31", null],
    ["2024-1-5", null],
    ["", null],
    [null, null],
    [20240105, null],
  ])("parseDay(%j) is %s", (text, expected) => {
    expect(parseDay(text)).toBe(expected);
  });

  it("reads a year below 100 as that year", () => {
    expect(new Date(parseDay("0024-03-01")!).getUTCFullYear()).toBe(24);
  });
});

describe("earlierDay", () => {
  it.each<[unknown, unknown, string | null]>([
    ["2024-06-05", "2024-05-30", "2024-05-30"],
    ["2024-05-30", "2024-06-05", "2024-05-30"],
    ["", "2024-06-05", "2024-06-05"],
    ["2024-06-05", null, "2024-06-05"],
    ["", "", null],
    [undefined, null, null],
  ])("earlierDay(%j, %j) is %j", (a, b, expected) => {
    expect(earlierDay(a, b)).toBe(expected);
  });
});

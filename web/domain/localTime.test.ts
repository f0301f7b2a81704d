import { afterEach, describe, expect, it } from "vitest";
import { businessDate, businessDayStart, dayRange, localDateKey } from "./dates";
import {
  formatLocal,
  instantOfWall,
  readHostZone,
  useHostZone,
  wallClock,
  zoneDisagreements,
} from "./localTime";

const HOUR_MS = 3_600_000;
// A zone at +2 that goes to +3 at 2026-04-24 00:00 local (skipping to 01:00) and back at
// 2026-10-30 00:00 local (23:00 to 00:00 again): Egypt's 2026 by tzdata.
const SUMMER = Date.parse("2026-04-23T22:00:00Z");
const WINTER = Date.parse("2026-10-29T21:00:00Z");
const cairo = {
  now_ms: Date.parse("2026-07-01T01:30:00Z"),
  now_local: "2026-07-01T04:30:00",
  offsets: [
    [0, 7200],
    [SUMMER, 10800],
    [WINTER, 7200],
  ] as const,
};

afterEach(() => useHostZone(null));

describe("local time by the host's table", () => {
  it("reads the wall clock, its days and its business days by the table, not the engine", () => {
    useHostZone(cairo);
    const at = "2026-07-01T01:30:00.000Z";
    expect(wallClock(at).toISOString()).toBe("2026-07-01T04:30:00.000Z");
    expect(localDateKey(at)).toBe("2026-07-01");
    expect(businessDate(at, 240)).toBe("2026-07-01");
    expect(businessDate("2026-07-01T00:30:00Z", 240)).toBe("2026-06-30");
    expect(businessDayStart(at, 240)).toBe("2026-07-01T01:00:00.000Z");
    expect(dayRange("2026-01-15", "2026-07-01", 240)).toEqual({
      from: "2026-01-15T02:00:00.000Z",
      to: "2026-07-02T01:00:00.000Z",
    });
    expect(formatLocal("en-GB", { hour: "2-digit", minute: "2-digit" }, at)).toBe("04:30");
  });

  it.each([
    ["before the table's first row", -HOUR_MS, "1970-01-01T01:00:00.000Z"],
    ["the last second of winter", SUMMER - 1000, "2026-04-23T23:59:59.000Z"],
    ["the first second of summer", SUMMER, "2026-04-24T01:00:00.000Z"],
    ["the first pass of the repeated hour", WINTER - HOUR_MS / 2, "2026-10-29T23:30:00.000Z"],
    ["the second pass", WINTER + HOUR_MS / 2, "2026-10-29T23:30:00.000Z"],
    ["after the table's last row", Date.parse("2150-01-01T00:00:00Z"), "2150-01-01T02:00:00.000Z"],
  ])("tells the wall clock %s", (_, ms, wall) => {
    useHostZone(cairo);
    expect(wallClock(ms).toISOString()).toBe(wall);
  });

  it.each([
    ["a plain summer time", [2026, 6, 1, 270], "2026-07-01T01:30:00.000Z"],
    [
      "the skipped hour, read with the offset before",
      [2026, 3, 24, 30],
      "2026-04-23T22:30:00.000Z",
    ],
    ["the repeated hour, its first pass", [2026, 9, 29, 23 * 60 + 30], "2026-10-29T20:30:00.000Z"],
    ["minutes past a day's end", [2026, 6, 1, 24 * 60 + 240], "2026-07-02T01:00:00.000Z"],
  ])("finds the instant of %s", (_, [year, month, day, minutes], iso) => {
    useHostZone(cairo);
    expect(new Date(instantOfWall(year, month, day, minutes)).toISOString()).toBe(iso);
  });

  it("numbers the hour repeated when summer time ends into one business day", () => {
    useHostZone(cairo);
    const late = [WINTER - HOUR_MS / 2, WINTER + HOUR_MS / 2, WINTER + 4 * HOUR_MS];
    expect(late.map((ms) => businessDate(new Date(ms), 240))).toEqual([
      "2026-10-29",
      "2026-10-29",
      "2026-10-29",
    ]);
  });
});

describe("the host's answer", () => {
  it.each([
    ["no answer", undefined],
    ["no rows", { now_ms: 0, now_local: "", offsets: [] }],
    [
      "rows out of order",
      {
        now_ms: 0,
        offsets: [
          [5, 0],
          [1, 0],
        ],
      },
    ],
    ["an offset that is no whole second", { now_ms: 0, offsets: [[0, 1.5]] }],
  ])("is refused with %s, and the engine's zone stands", (_, answer) => {
    expect(readHostZone(answer)).toBeNull();
  });

  it("is checked against the host's wall clock and against the engine's own zone", () => {
    const engineOffset = -new Date(cairo.now_ms).getTimezoneOffset() * 60;
    const sameAsEngine = { ...cairo, offsets: [[0, engineOffset]] as const };
    const local = new Date(cairo.now_ms + engineOffset * 1000).toISOString().slice(0, 19);
    expect(zoneDisagreements({ ...sameAsEngine, now_local: local })).toEqual([]);
    expect(zoneDisagreements({ ...sameAsEngine, now_local: "2026-07-01T03:30:00" })).toEqual([
      `local time ${local} differs from the host's 2026-07-01T03:30:00`,
    ]);
    // The engine's data an hour off from the system's, as older zone data read a summer.
    const ahead = engineOffset + 3600;
    const older = {
      now_ms: cairo.now_ms,
      now_local: new Date(cairo.now_ms + ahead * 1000).toISOString().slice(0, 19),
      offsets: [[0, ahead]] as const,
    };
    expect(zoneDisagreements(older)).toEqual([expect.stringContaining("times follow the system")]);
  });
});

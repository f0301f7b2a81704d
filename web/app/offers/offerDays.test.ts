import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { endsAtOf, lastDayOf, localDay, nextDay, startsAtOf } from "./offerDays";

// Node reads TZ again when it changes, so each block runs in its own zone.
function inZone(zone: string, cases: () => void) {
  describe(`in ${zone}`, () => {
    const before = process.env.TZ;
    beforeAll(() => {
      process.env.TZ = zone;
    });
    afterAll(() => {
      process.env.TZ = before;
    });
    cases();
  });
}

inZone("Asia/Damascus", () => {
  it("turns days into local midnights, the last day's end being the next midnight", () => {
    expect(startsAtOf("2026-03-10", "2026-03-01")).toBe("2026-03-09T21:00:00.000Z");
    expect(startsAtOf("2026-03-01", "2026-03-01")).toBeNull();
    expect(startsAtOf("", "2026-03-01")).toBeNull();
    expect(endsAtOf("2026-03-01")).toBe("2026-03-01T21:00:00.000Z");
    expect(lastDayOf("2026-03-01T21:00:00.000Z")).toBe("2026-03-01");
    expect(localDay(new Date("2026-03-01T21:30:00.000Z"))).toBe("2026-03-02");
  });
});

inZone("Europe/Berlin", () => {
  it.each([
    // The clocks go forward on 29 March 2026 and back on 25 October 2026.
    [
      "the day the clocks go forward",
      "2026-03-29",
      "2026-03-28T23:00:00.000Z",
      "2026-03-29T22:00:00.000Z",
    ],
    [
      "the day the clocks go back",
      "2026-10-25",
      "2026-10-24T22:00:00.000Z",
      "2026-10-25T23:00:00.000Z",
    ],
  ])("keeps %s whole", (_label, day, starts, ends) => {
    expect(startsAtOf(day, "2026-01-01")).toBe(starts);
    expect(endsAtOf(day)).toBe(ends);
    expect(lastDayOf(endsAtOf(day))).toBe(day);
    expect(nextDay(day) > day).toBe(true);
  });
});

inZone("America/Sao_Paulo", () => {
  it("reads a stored end back as the day it was written for", () => {
    for (const day of ["2026-01-31", "2026-02-28", "2026-12-31"]) {
      expect(lastDayOf(endsAtOf(day))).toBe(day);
    }
    expect(nextDay("2026-12-31")).toBe("2027-01-01");
  });
});

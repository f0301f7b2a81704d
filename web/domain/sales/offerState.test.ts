import { describe, expect, it } from "vitest";
import { isActiveAt, offerState, type OfferPeriod } from "./offerState";

const START = "2025-03-01T08:00:00.000Z";
const END = "2025-03-10T00:00:00.000Z";
const STOP = "2025-03-05T12:00:00.000Z";
const JUST_BEFORE = (iso: string) => new Date(Date.parse(iso) - 1).toISOString();

const open: OfferPeriod = { starts_at: START, ends_at: null, stopped_at: null };
const bounded: OfferPeriod = { starts_at: START, ends_at: END, stopped_at: null };
const stopped: OfferPeriod = { starts_at: START, ends_at: END, stopped_at: STOP };
const stoppedBeforeStart: OfferPeriod = {
  starts_at: START,
  ends_at: null,
  stopped_at: "2025-02-20T00:00:00.000Z",
};

describe("offer state and activity at a time", () => {
  it.each<[string, OfferPeriod, string, string, boolean]>([
    ["before the start", bounded, JUST_BEFORE(START), "scheduled", false],
    ["at the start", bounded, START, "active", true],
    ["just before the end", bounded, JUST_BEFORE(END), "active", true],
    ["at the end (exclusive)", bounded, END, "ended", false],
    ["without an end, years later", open, "2031-01-01T00:00:00.000Z", "active", true],
    ["just before the stop", stopped, JUST_BEFORE(STOP), "active", true],
    ["at the stop", stopped, STOP, "stopped", false],
    ["after both stop and end", stopped, "2025-04-01T00:00:00.000Z", "stopped", false],
    ["stopped before it started", stoppedBeforeStart, "2025-02-25T00:00:00.000Z", "stopped", false],
    [
      "scheduled but stop not reached",
      { ...open, stopped_at: "2025-03-02T00:00:00.000Z" },
      "2025-02-25T00:00:00.000Z",
      "scheduled",
      false,
    ],
  ])("%s", (_label, offer, at, state, active) => {
    expect(offerState(offer, at)).toBe(state);
    expect(isActiveAt(offer, at)).toBe(active);
  });
});

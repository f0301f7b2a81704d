import { describe, expect, it } from "vitest";
import { ageText, cashierLinkPart, hoursOf } from "./supportReport";

describe("ageText", () => {
  it.each([
    [null, "لا شيء"],
    [0, "الآن"],
    [0.5, "الآن"],
    [1, "قبل 1 ساعة"],
    [47.6, "قبل 48 ساعة"],
    [48, "قبل 2 يومًا"],
    [50, "قبل 2 يومًا"],
    [24 * 10.6, "قبل 11 يومًا"],
  ])("%s hours read %s", (hours, text) => {
    expect(ageText(hours)).toBe(text);
  });
});

describe("hoursOf", () => {
  it.each([
    [null, null],
    [Number.NaN, null],
    [0, 0],
    [1_800_000, 0.5],
    [3_600_000 * 47.64, 47.6],
    [3_600_000 * 47.65, 47.7],
  ])("%s ms is %s hours", (ms, hours) => {
    expect(hoursOf(ms)).toBe(hours);
  });
});

describe("the link section of a linked till", () => {
  it.each([
    [
      "online, from its counts",
      { online: true, revoked: false, problem: "", pending: 3, rejected: 1, away_ms: 90_000 },
      { role: "cashier", online: true, queued: 3, rejected: 1, problem: null, away_h: 0 },
    ],
    [
      "away with a problem",
      { online: false, problem: "الجهاز الرئيسي لا يجيب", pending: 7, away_ms: 5.25 * 3_600_000 },
      {
        role: "cashier",
        online: false,
        queued: 7,
        rejected: 0,
        problem: "الجهاز الرئيسي لا يجيب",
        away_h: 5.3,
      },
    ],
    [
      "revoked, with counts missing",
      { online: false, revoked: true, problem: "" },
      {
        role: "cashier",
        online: false,
        queued: 0,
        rejected: 0,
        problem: "أُلغي الربط",
        away_h: null,
      },
    ],
  ])("%s", (_name, status, section) => {
    expect(cashierLinkPart(status)).toEqual(section);
  });
});

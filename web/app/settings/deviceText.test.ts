import { describe, expect, it } from "vitest";
import {
  deviceAgeText,
  fileSizeText,
  mergedBackups,
  supportLink,
  SUPPORT_WHATSAPP_NUMBER,
} from "./deviceText";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

describe("deviceAgeText", () => {
  it.each([
    [null, "لا توجد بعد"],
    [59_000, "الآن"],
    [MINUTE, "قبل 1 دقيقة"],
    [59 * MINUTE, "قبل 59 دقيقة"],
    [61 * MINUTE, "قبل ساعة"],
    [2 * HOUR + 59 * MINUTE, "قبل ساعتين"],
    [3 * HOUR, "قبل 3 ساعات"],
    [23 * HOUR + 59 * MINUTE, "قبل 23 ساعات"],
    [24 * HOUR, "قبل يوم"],
    [49 * HOUR, "قبل يومين"],
    [5 * 24 * HOUR, "قبل 5 أيام"],
  ])("%s ms reads %s", (ms, text) => {
    expect(deviceAgeText(ms)).toBe(text);
  });
});

const snapshot = (stamp: string, folder: string) => ({
  file: `dafrel-${stamp}.db`,
  path: `${folder}/dafrel-${stamp}.db`,
  size: 20_480,
  created_at: stamp,
});

describe("mergedBackups", () => {
  it("keeps a moment present in both folders twice, newest first, at most 20 rows", () => {
    const stamps = Array.from({ length: 15 }, (_, i) =>
      new Date(Date.UTC(2026, 2, 1, i)).toISOString(),
    );
    const internal = stamps.map((stamp) => snapshot(stamp, "/in"));
    const external = stamps.slice(10).map((stamp) => snapshot(stamp, "/out"));
    const merged = mergedBackups(internal, external);
    expect(merged).toHaveLength(20);
    expect(merged.slice(0, 2).map((row) => [row.created_at, row.place].join(" "))).toEqual(
      expect.arrayContaining([`${stamps[14]} هذا الجهاز`, `${stamps[14]} الفلاشة`]),
    );
    const times = merged.map((row) => Date.parse(row.created_at));
    expect(times).toEqual([...times].sort((a, b) => b - a));
  });
});

describe("fileSizeText", () => {
  it.each([
    [0, "0 كيلوبايت"],
    [51_200, "50 كيلوبايت"],
    [368_640, "360 كيلوبايت"],
    [1_048_575, "1,024 كيلوبايت"],
    [1_048_576, "1 ميغابايت"],
    [5_400_000, "5.1 ميغابايت"],
    [1_610_612_736, "1,536 ميغابايت"],
  ])("%i bytes read %s, isolated from the text around it", (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(`\u2067${text}\u2069`);
  });
});

describe("supportLink", () => {
  it("addresses the support number with the message URI-encoded under text", () => {
    const url = new URL(supportLink("مرحبًا\nDFR1.a-b_c & d"));
    expect(url.origin + url.pathname).toBe(`https://wa.me/${SUPPORT_WHATSAPP_NUMBER}`);
    expect(url.searchParams.get("text")).toBe("مرحبًا\nDFR1.a-b_c & d");
  });
});

import { describe, expect, it } from "vitest";
import { isoTimeFromText } from "./offerTime";

describe("isoTimeFromText", () => {
  it.each([
    ["2025-03-01T08:00:00.000Z", "2025-03-01T08:00:00.000Z"],
    ["2025-03-01T10:30:00+03:00", "2025-03-01T07:30:00.000Z"],
    ["2025-03-01", "2025-03-01T00:00:00.000Z"],
    ["2024-02-29T23:59:59Z", "2024-02-29T23:59:59.000Z"],
    [" 2025-03-01T08:00Z ", "2025-03-01T08:00:00.000Z"],
  ])("stores %s as %s", (text, iso) => {
    expect(isoTimeFromText(text)).toBe(iso);
  });

  it("reads a time without a zone as local time", () => {
    expect(isoTimeFromText("2025-03-01T08:00")).toBe(new Date(2025, 2, 1, 8, 0).toISOString());
  });

  it.each([
    "tomorrow",
    "",
    "2025-02-30T00:00:00Z",
    "2025-02-29",
    "2025-13-01",
    "2025-03-01T24:00:00Z",
    "2025-03-01T10:60Z",
    "1/3/2025",
    "20250301",
    "2025-03-01T08:00:00Z; DROP TABLE offers",
    1740816000000,
    null,
  ])("refuses %j", (text) => {
    expect(isoTimeFromText(text)).toBeNull();
  });
});

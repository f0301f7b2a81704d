import { describe, expect, it } from "vitest";
import { deviceNoOf } from "./counters";

describe("deviceNoOf", () => {
  it.each([
    [1001, 0],
    [9_999_999, 0],
    [20_001_001, 2],
    [30_001_001, 3],
    [99_999_999, 9],
  ])("invoice number %s comes from till %s", (number, deviceNo) => {
    expect(deviceNoOf(number)).toBe(deviceNo);
  });
});

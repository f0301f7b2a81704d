import { describe, expect, it } from "vitest";
import { logoSize } from "./logoImage";

describe("logoSize", () => {
  it.each([
    [1000, 500, 160, 80],
    [100, 50, 100, 50],
    [500, 1000, 80, 160],
    [160, 160, 160, 160],
    [5000, 10, 160, 1],
  ])("%i × %i becomes %i × %i", (width, height, wantWidth, wantHeight) => {
    expect(logoSize(width, height)).toEqual({ width: wantWidth, height: wantHeight });
  });
});

import { describe, expect, it } from "vitest";
import { upcEToUpcA } from "./upcEReader";

describe("a UPC-E number as the UPC-A number it stands for", () => {
  // One case per rule of the last digit, and number system 1.
  it.each([
    ["01234565", "012345000065"],
    ["04252614", "042100005264"],
    ["01234133", "012300000413"],
    ["01234143", "012340000013"],
    ["12345675", "123456000075"],
  ])("%s is %s", (upcE, upcA) => {
    expect(upcEToUpcA(upcE)).toBe(upcA);
  });
});

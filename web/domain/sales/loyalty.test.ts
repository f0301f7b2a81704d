import { describe, expect, it } from "vitest";
import { loyaltyPoints } from "./loyalty";

describe("loyaltyPoints", () => {
  it.each<[number, string, number]>([
    [99_999, "cash", 0],
    [100_000, "cash", 1],
    [259_999, "wallet", 2],
    [500_000, "debt", 0],
    [0, "cash", 0],
  ])("a total of %i minor paid by %s earns %i", (total, payment, points) => {
    expect(loyaltyPoints(total, payment)).toBe(points);
  });
});

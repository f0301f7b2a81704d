import { describe, expect, it } from "vitest";
import { type CameraMemory, seenRecently } from "./useScanner";

/** The reader's successes, one every 220 ms while the code is in front of the lens. */
function sightings(from: number, until: number): number[] {
  const times: number[] = [];
  for (let at = from; at <= until; at += 220) times.push(at);
  return times;
}

describe("a code held in front of the camera", () => {
  it("counts once while it stays in view, and again after 1.5 s out of sight", () => {
    const memory: CameraMemory = new Map();
    const added = (times: number[]) =>
      times.filter((at) => !seenRecently(memory, "622300000017", at)).length;

    expect(added(sightings(0, 5000))).toBe(1);
    // Away for two seconds, then shown again.
    expect(added(sightings(7000, 8000))).toBe(1);
    expect(memory.get("622300000017")?.count).toBe(2);
    // Away for one second only: still the same read.
    expect(added(sightings(9000, 9500))).toBe(0);
  });

  it("keeps codes apart", () => {
    const memory: CameraMemory = new Map();
    expect(seenRecently(memory, "A1", 0)).toBe(false);
    expect(seenRecently(memory, "B2", 10)).toBe(false);
    expect(seenRecently(memory, "A1", 20)).toBe(true);
  });
});

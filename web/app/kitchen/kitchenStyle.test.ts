import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const sheet = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "kitchen.css"), "utf8");

// Without a graphics driver the engine paints every frame of an animation on the CPU; the kitchen
// window runs all day beside the till, so its motion ends and moves in a few steps.
describe("the kitchen style sheet's motion", () => {
  const animations = [...sheet.matchAll(/animation:\s*([^;]+);/g)]
    .flatMap((match) => match[1]!.split(/,(?![^(]*\))/))
    .map((one) => one.trim())
    .filter((one) => one !== "none");
  const transitions = [...sheet.matchAll(/transition[\w-]*:\s*([^;]+);/g)].map(
    (match) => match[1]!,
  );

  it("has the slide-in and the flash, each in steps and each ending", () => {
    expect(animations.map((one) => one.split(/\s+/)[0])).toEqual(["kds-in", "kds-in", "kds-flash"]);
    for (const one of animations) {
      expect(one, one).toMatch(/\bsteps\(|\bstep-(end|start)\b/);
      expect(one, one).not.toMatch(/\binfinite\b/);
    }
    expect(transitions).toEqual([]);
  });
});

import { describe, expect, it } from "vitest";
import { LoginLockout, lockMsAfter } from "./lockout";

describe("lockMsAfter", () => {
  it.each([
    [1, 0],
    [4, 0],
    [5, 30_000],
    [6, 60_000],
    [7, 120_000],
    [8, 240_000],
    [9, 300_000],
    [20, 300_000],
  ])("failure %i locks for %i ms", (failures, ms) => {
    expect(lockMsAfter(failures)).toBe(ms);
  });
});

describe("LoginLockout", () => {
  const lockedFor = (lockout: LoginLockout, key: string, now: number) => {
    try {
      lockout.check(key, now);
      return null;
    } catch (error) {
      return (error as Error).message;
    }
  };

  it("tells the remaining seconds rounded up, and frees the key when the time is up", () => {
    const lockout = new LoginLockout();
    for (let i = 0; i < 5; i++) lockout.fail("u1", 1_000);
    expect(lockedFor(lockout, "u1", 1_000)).toBe("محاولات كثيرة. حاول بعد 30 ثانية");
    expect(lockedFor(lockout, "u1", 30_999)).toBe("محاولات كثيرة. حاول بعد ثانية");
    expect(lockedFor(lockout, "u1", 31_000)).toBeNull();
    expect(lockedFor(lockout, "u2", 1_000)).toBeNull();
  });

  it("locks longer on the next failure after a lock ended, and forgets everything on success", () => {
    const lockout = new LoginLockout();
    for (let i = 0; i < 5; i++) lockout.fail("u1", 0);
    lockout.fail("u1", 30_000);
    expect(lockedFor(lockout, "u1", 30_000)).toBe("محاولات كثيرة. حاول بعد 60 ثانية");
    lockout.succeed("u1");
    lockout.fail("u1", 100_000);
    expect(lockedFor(lockout, "u1", 100_000)).toBeNull();
  });
});

import { pbkdf2Sync } from "node:crypto";
import { describe, expect, it } from "vitest";
import { hashPin, newPinRecord, sameHash } from "./pinHash";

describe("hashPin", () => {
  it("is PBKDF2-SHA-256 with 120,000 iterations over the salt's bytes, as lower-case hex", async () => {
    const salt = "00112233445566778899aabbccddeeff";
    const expected = pbkdf2Sync("1234", Buffer.from(salt, "hex"), 120_000, 32, "sha256").toString(
      "hex",
    );
    await expect(hashPin("1234", salt)).resolves.toBe(expected);
  });

  it("draws a fresh 16-byte salt for each record", async () => {
    const [a, b] = await Promise.all([newPinRecord("1234"), newPinRecord("1234")]);
    expect(a.pin_salt).toMatch(/^[0-9a-f]{32}$/);
    expect(a.pin_hash).toMatch(/^[0-9a-f]{64}$/);
    expect(a.pin_salt).not.toBe(b.pin_salt);
    expect(a.pin_hash).not.toBe(b.pin_hash);
  });
});

describe("sameHash", () => {
  it.each([
    ["abcd", "abcd", true],
    ["abcd", "abce", false],
    ["abcd", "abc", false],
    ["", "", true],
  ])("compares %j and %j as %j", (a, b, same) => {
    expect(sameHash(a, b)).toBe(same);
  });
});

import { describe, expect, it } from "vitest";
import { failureReason, FULL_DISK_BYTES, restoreCanHelp } from "./failureReason";

describe("failureReason", () => {
  it.each([
    ["attempt to write a readonly database", null, "read-only"],
    ["Read-only file system (os error 30)", null, "read-only"],
    ["Permission denied (os error 13)", null, "no-permission"],
    ["Operation not permitted (os error 1)", null, "no-permission"],
    ["database or disk is full", null, "disk-full"],
    ["No space left on device (os error 28)", null, "disk-full"],
    ["disk I/O error", 4096, "disk-full"],
    ["disk I/O error", FULL_DISK_BYTES * 100, null],
    ["file is not a database", null, "not-data"],
    ["no such table: invoices", null, "not-data"],
    ["database disk image is malformed", null, "damaged"],
    ["malformed database schema (invoices)", null, "damaged"],
    ["unable to open database file", null, null],
  ])("reads %j (free %j) as %j", (text, free, kind) => {
    const reason = failureReason(text, free);
    expect(reason.kind).toBe(kind);
    expect(reason.words).toMatch(/[\u0600-\u06FF]/);
    expect(reason.words).not.toContain(text);
  });

  it("words each reason differently", () => {
    const texts = [
      "attempt to write a readonly database",
      "Permission denied (os error 13)",
      "database or disk is full",
      "file is not a database",
      "database disk image is malformed",
      "unable to open database file",
    ];
    const words = new Set(texts.map((text) => failureReason(text, null).words));
    expect(words.size).toBe(texts.length);
  });

  it.each([
    ["damaged", true],
    ["not-data", true],
    [null, true],
    ["read-only", false],
    ["no-permission", false],
    ["disk-full", false],
  ] as const)("offers a restore for %j: %j", (kind, offered) => {
    expect(restoreCanHelp(kind)).toBe(offered);
  });
});

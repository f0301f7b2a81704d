import { describe, expect, it } from "vitest";
import { createdAtOfName, isLeftoverName, isSnapshotName, snapshotFileName } from "./snapshotNames";

describe("snapshot names", () => {
  it("names a snapshot by its UTC time with no ':' or '.', and reads the time back", () => {
    const time = Date.UTC(2025, 2, 1, 14, 5, 9, 123);
    expect(snapshotFileName(time)).toBe("dafrel-2025-03-01T14-05-09-123Z.db");
    expect(createdAtOfName(snapshotFileName(time))).toBe(new Date(time).toISOString());
  });

  it.each([
    ["dafrel-2025-03-01T14-05-09-123Z.db", true, "2025-03-01T14:05:09.123Z"],
    ["dafrel-manual.db", true, "1970-01-01T00:00:00.000Z"],
    ["dafrel-2025-03-01T14-05-09Z.db", true, "1970-01-01T00:00:00.000Z"],
    ["dafrel-2025-3-01T14-05-09-123Z.db", true, "1970-01-01T00:00:00.000Z"],
    ["dafrel-2025-03-01T14-05-09-123Z.db.partial", false, null],
    ["dafrel.db", false, null],
    ["backup-2025-03-01T14-05-09-123Z.db", false, null],
  ])("%s: listed %s, created at %s", (name, listed, createdAt) => {
    expect(isSnapshotName(name)).toBe(listed);
    if (createdAt !== null) expect(createdAtOfName(name)).toBe(createdAt);
  });

  it.each([
    ["dafrel-2025-03-01T14-05-09-123Z.db.partial", true],
    ["dafrel-2025-03-01T14-05-09-123Z.db.partial-journal", true],
    ["dafrel.db.restore.partial-wal", true],
    [".dafrel-write-0a1b2c3d.partial", true],
    ["dafrel-2025-03-01T14-05-09-123Z.db", false],
    ["dafrel.db-journal", false],
    ["notes.partial.txt", false],
  ])("%s is a leftover: %s", (name, leftover) => {
    expect(isLeftoverName(name)).toBe(leftover);
  });
});

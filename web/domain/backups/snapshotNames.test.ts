import { describe, expect, it } from "vitest";
import {
  beforeRestoreName,
  createdAtOfName,
  isBeforeRestoreName,
  isLeftoverName,
  isSnapshotName,
  orderOfName,
  ordinaryName,
  snapshotFileName,
} from "./snapshotNames";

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

  it("keeps the clock of the moment beside the place in the order, when they differ", () => {
    const order = Date.UTC(2026, 2, 1, 9, 0, 0, 1);
    const made = Date.UTC(2025, 2, 1, 9);
    const name = snapshotFileName(order, made);
    expect(name).toBe("dafrel-2026-03-01T09-00-00-001Z-made-2025-03-01T09-00-00-000Z.db");
    expect(orderOfName(name)).toBe(order);
    expect(createdAtOfName(name)).toBe(new Date(made).toISOString());
    // Sorts by its place, before a later one and after an earlier one.
    expect(
      [snapshotFileName(order + 1), name, snapshotFileName(order - 1)].sort().reverse(),
    ).toEqual([snapshotFileName(order + 1), name, snapshotFileName(order - 1)]);
  });

  it.each([
    "dafrel-2025-03-01T14-05-09-123Z.db",
    "dafrel-2026-03-01T09-00-00-001Z-made-2025-03-01T09-00-00-000Z.db",
  ])("marks %s as the copy before a restore and back, its times unchanged", (name) => {
    const marked = beforeRestoreName(name);
    expect([isBeforeRestoreName(name), isBeforeRestoreName(marked)]).toEqual([false, true]);
    expect(isSnapshotName(marked)).toBe(true);
    expect([orderOfName(marked), createdAtOfName(marked)]).toEqual([
      orderOfName(name),
      createdAtOfName(name),
    ]);
    expect(beforeRestoreName(marked)).toBe(marked);
    expect(ordinaryName(marked)).toBe(name);
    expect(beforeRestoreName("dafrel-manual.db")).toBe("dafrel-manual.db");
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

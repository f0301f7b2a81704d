import { describe, expect, it } from "vitest";
import { createDeviceConfigStore, type TextFiles } from "./deviceConfig";
import { makeSerialQueue } from "./queues/serialQueue";
import { appendRecentError, recentErrorEntry } from "./recentErrors";

function memoryFiles(initial: string | null = null) {
  let text = initial;
  const files: TextFiles = {
    readText: async () => text,
    writeText: async (_path, next) => {
      text = next;
      return null;
    },
  };
  return { files, current: () => text };
}

describe("recentErrorEntry", () => {
  it("keeps the error's message, or the thrown value as text, cut to its first 200 characters", () => {
    const at = Date.UTC(2026, 2, 1, 9, 30);
    expect(recentErrorEntry("db", new Error("x".repeat(250)), at)).toEqual({
      at: "2026-03-01T09:30:00.000Z",
      op: "db",
      message: "x".repeat(200),
    });
    expect(recentErrorEntry("print.test", "database is locked", at).message).toBe(
      "database is locked",
    );
    expect(Array.from(recentErrorEntry("db", "😀".repeat(201), at).message)).toHaveLength(200);
  });
});

describe("appendRecentError", () => {
  it("keeps the last 15 entries, oldest first, and starts a fresh list over anything that is not one", () => {
    let list: unknown = "not a list";
    for (let i = 1; i <= 16; i++) {
      list = appendRecentError(list, { at: "t", op: `op${i}`, message: "m" });
    }
    expect((list as { op: string }[]).map((entry) => entry.op)).toEqual(
      Array.from({ length: 15 }, (_, i) => `op${i + 2}`),
    );
  });
});

describe("device config store", () => {
  it.each([
    ["missing", null],
    ["empty", ""],
    ["malformed", "{ printer: "],
    ["not an object", "[1, 2]"],
  ])("reads a %s file as an empty object", async (_case, text) => {
    const store = createDeviceConfigStore(
      memoryFiles(text).files,
      "device-config.json",
      makeSerialQueue(),
    );
    await expect(store.read()).resolves.toEqual({});
  });

  it("loses no key when changes of different keys are queued together", async () => {
    const memory = memoryFiles(JSON.stringify({ link: null }));
    const store = createDeviceConfigStore(memory.files, "device-config.json", makeSerialQueue());
    await Promise.all([
      store.update({ printer: { mode: "network" } }),
      store.update({ last_export_at: 5 }),
      store.recordError({ at: "t", op: "db", message: "boom" }),
    ]);
    expect(JSON.parse(memory.current()!)).toEqual({
      link: null,
      printer: { mode: "network" },
      last_export_at: 5,
      recent_errors: [{ at: "t", op: "db", message: "boom" }],
    });
    expect(memory.current()).toContain('\n  "link": null');
  });

  it("answers the external backup folder, or null when none is set", async () => {
    const set = createDeviceConfigStore(
      memoryFiles(JSON.stringify({ external_backup_dir: "/media/usb" })).files,
      "p",
      makeSerialQueue(),
    );
    const unset = createDeviceConfigStore(memoryFiles(null).files, "p", makeSerialQueue());
    await expect(set.externalBackupDir()).resolves.toBe("/media/usb");
    await expect(unset.externalBackupDir()).resolves.toBeNull();
  });
});

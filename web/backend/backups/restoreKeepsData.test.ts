// The data from before a restore always stand in a file: the backup the restore names in
// `previous`, or the set-aside copy when that backup is not sound, also when the clock was once
// set ahead and then back.
import { copyFileSync, existsSync, readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  copyOfFolder,
  rowsIn,
  shopFolderWithSnapshot,
  signInOwner,
  startOn,
} from "../testing/interruptedShop";
import { snapshotFileName } from "../../domain/backups/snapshotNames";

const HOUR = 3_600_000;
const YEAR = 365 * 24 * HOUR;

let shop: { dataDir: string; snapshot: string };
beforeAll(async () => {
  shop = await shopFolderWithSnapshot();
}, 60_000);
afterEach(() => {
  vi.restoreAllMocks();
});

const usersIn = async (path: string) =>
  (await rowsIn<{ name: string }>(path, "SELECT name FROM users")).map((row) => row.name).sort();

/** Thirty snapshot names a year ahead of `now`, as a clock once set ahead left them. */
function snapshotsAhead(backups: string, now: number): string[] {
  const names = Array.from({ length: 30 }, (_, i) => snapshotFileName(now + YEAR + i * HOUR));
  for (const name of names) copyFileSync(shop.snapshot, join(backups, name));
  return names;
}

describe("with 30 snapshots named a year ahead of the clock", () => {
  it("a backup keeps the snapshot it made, and a restore names a backup holding the data before it", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    const backups = join(dataDir, "backups");
    const test = await startOn(dataDir);
    await signInOwner(test);
    const ahead = snapshotsAhead(backups, test.clock.now);

    const run = await test.call("backupNow", {});
    expect(existsSync(run.internal.path)).toBe(true);
    // Named after the newest, so it sorts as the newest made; the oldest one goes instead.
    expect(run.internal.file > ahead[29]).toBe(true);
    expect(readdirSync(backups).sort()).toEqual([...ahead.slice(1), run.internal.file]);

    test.clock.now += HOUR;
    const restore = await test.call("restoreBackup", { path: join(backups, ahead[29]) });
    expect(restore.previous).not.toBeNull();
    expect(existsSync(restore.previous!)).toBe(true);
    expect(await usersIn(restore.previous!)).toEqual(["سامر", "ليلى"]);

    // The next run keeps it too: it is among the newest made.
    await signInOwner(test);
    await test.call("backupNow", {});
    expect(existsSync(restore.previous!)).toBe(true);
  });
});

describe("a restore whose backup taken before it is not sound", () => {
  it("keeps the set-aside copy and names it in previous", async () => {
    const dataDir = copyOfFolder(shop.dataDir);
    const backups = join(dataDir, "backups");
    const source = join(backups, basename(shop.snapshot));
    const test = await startOn(dataDir, {
      wrap:
        (invoke) =>
        async (cmd, args = {}, window) => {
          // Every check of a named snapshot other than the source fails: the backup taken before
          // the swap passed its own check as a partial copy, then went bad on disk.
          const path = String(args.path ?? "");
          if (cmd === "db_verify" && path.startsWith(backups) && path.endsWith(".db")) {
            if (path !== source) throw "backup integrity check failed: page 9 is never used";
          }
          return invoke(cmd, args, window);
        },
    });
    await signInOwner(test);
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    const restore = await test.call("restoreBackup", { path: source });
    expect(restore.previous).toMatch(/dafrel\.db\.before-restore-/);
    expect(restore.previous!.startsWith(dataDir)).toBe(true);
    expect(await usersIn(restore.previous!)).toEqual(["سامر", "ليلى"]);
    expect(readdirSync(dataDir).filter((name) => name.endsWith(".restoring"))).toEqual([]);
    // The next start leaves it where it is.
    await test.driver.close();
    const again = await startOn(dataDir);
    await again.call("auth.status", {});
    expect(existsSync(restore.previous!)).toBe(true);
  });
});

// What the backups say when the clock was once wrong, and how long the data a restore replaced
// are kept: through the real backend and host.
import { existsSync } from "node:fs";
import { basename, join } from "node:path";
import { describe, expect, it } from "vitest";
import { UNKNOWN_AGE_TEXT } from "../../domain/backups/backupWords";
import { ordinaryName } from "../../domain/backups/snapshotNames";
import { startSetUpBackend } from "../testing/backendHarness";
import {
  copyOfFolder,
  rowsIn,
  shopFolderWithSnapshot,
  signInOwner,
  startOn,
} from "../testing/interruptedShop";

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const YEAR = 365 * DAY;

const usersIn = async (path: string) =>
  (await rowsIn<{ name: string }>(path, "SELECT name FROM users")).map((row) => row.name).sort();

describe("a clock set a year ahead, then corrected", () => {
  it("dates each snapshot by the clock that made it; an age that cannot be true is unknown and due", async () => {
    const test = await startSetUpBackend();
    const start = test.clock.now;
    test.clock.now = start + YEAR;
    const ahead = (await test.call("backupNow", {})).internal;
    test.clock.now = start + HOUR;

    expect(await test.call("backupStatus", {})).toMatchObject({ age_ms: null, age_unknown: true });
    const unknown = await test.call("support.report", {});
    expect(unknown.report.backup).toMatchObject({ age_h: null, age_unknown: true });
    expect(unknown.message).toContain("آخر نسخة احتياطية: " + UNKNOWN_AGE_TEXT);

    // The start-up test finds a backup due, and takes one that sorts after the one ahead.
    await test.backend.startBackupSchedule(() => undefined);
    const [made, before] = (await test.call("listBackups", {})).internal;
    expect(before.file).toBe(ahead.file);
    expect(made.file > ahead.file).toBe(true);
    expect(made.created_at).toBe(new Date(start + HOUR).toISOString());
    expect(before.created_at).toBe(new Date(start + YEAR).toISOString());

    test.clock.now += 10 * DAY;
    expect(await test.call("backupStatus", {})).toMatchObject({
      age_ms: 10 * DAY,
      age_unknown: false,
    });
    expect((await test.call("support.report", {})).report.backup).toMatchObject({
      age_h: 240,
      age_unknown: false,
    });
    // Ten days on, the next start takes one again, as the age says.
    await test.backend.startBackupSchedule(() => undefined);
    expect((await test.call("listBackups", {})).internal).toHaveLength(3);
  });
});

describe("the copy taken before a restore", () => {
  it("outlives 35 runs, marked in the list, until another restore takes its place", async () => {
    const shop = await shopFolderWithSnapshot();
    const dataDir = copyOfFolder(shop.dataDir);
    const backups = join(dataDir, "backups");
    const test = await startOn(dataDir);
    await signInOwner(test);

    test.clock.now += HOUR;
    const first = await test.call("restoreBackup", {
      path: join(backups, basename(shop.snapshot)),
    });
    expect(first.previous).not.toBeNull();
    await signInOwner(test);
    for (let run = 0; run < 35; run++) {
      test.clock.now += 6 * HOUR;
      await test.call("backupNow", {});
    }
    expect(await usersIn(first.previous!)).toEqual(["سامر", "ليلى"]);
    const listed = (await test.call("listBackups", {})).internal;
    expect(listed).toHaveLength(31);
    expect(listed.filter((record) => record.before_restore).map((record) => record.path)).toEqual([
      first.previous,
    ]);

    // A second restore marks its own copy; the first one goes back into the rotation, where the
    // backup of the restored data, taken at once, lets it go as the oldest of the thirty kept.
    test.clock.now += HOUR;
    const second = await test.call("restoreBackup", { path: listed[0].path });
    await signInOwner(test);
    const after = (await test.call("listBackups", {})).internal;
    expect(after.filter((record) => record.before_restore).map((record) => record.path)).toEqual([
      second.previous,
    ]);
    expect(after.filter((record) => !record.before_restore)).toHaveLength(30);
    expect(existsSync(first.previous!)).toBe(false);
    expect(existsSync(join(backups, ordinaryName(basename(first.previous!))))).toBe(false);
  });
});

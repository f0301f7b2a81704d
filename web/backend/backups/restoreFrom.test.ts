import { copyFileSync, existsSync, mkdirSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  OWNER_PIN,
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
} from "../testing/backendHarness";
import { BACKUP_GONE_MESSAGE, LIVE_DATABASE_MESSAGE, NOT_A_BACKUP_MESSAGE } from "./restoreFrom";
import { beforeRestoreName, snapshotFileName } from "../../domain/backups/snapshotNames";
import { shopWithSales } from "../testing/shopWithSales";

const HOUR = 3_600_000;

afterEach(() => {
  vi.restoreAllMocks();
});

/** A shop with one snapshot taken before a cashier was added, so a restore visibly removes her. */
async function shopWithSnapshot() {
  const test = await startSetUpBackend();
  const snapshot = (await test.call("backupNow", {})).internal;
  test.clock.now += HOUR;
  await test.call("auth.addCashier", { name: "ليلى", pin: "5678" });
  test.clock.now += HOUR;
  return { ...test, snapshot, backupsDir: join(test.driver.dataDir, "backups") };
}

async function userNames(test: TestBackend): Promise<string[]> {
  const status = await test.call("auth.status", {});
  return status.users.map((user) => user.name).sort();
}

const dataFiles = (test: TestBackend) => readdirSync(test.driver.dataDir).sort();

describe("restoreBackup", () => {
  it("brings the snapshot back after a fresh backup, signs everybody out and keeps no set-aside copy once it stands", async () => {
    const test = await shopWithSnapshot();
    const live = join(test.driver.dataDir, "dafrel.db");
    const dataBefore = dataFiles(test);

    await expect(test.call("restoreBackup", { path: test.snapshot.path })).resolves.toEqual({
      restored: test.snapshot.path,
      // The backup taken just before, kept out of the rotation.
      previous: join(test.backupsDir, beforeRestoreName(snapshotFileName(test.clock.now))),
      // What the copy holds: taken before the cashier was added, before any sale.
      copy: {
        created_at: test.snapshot.created_at,
        facts: { users: 1, sales: 0, last_invoice: null, last_invoice_at: null },
      },
    });
    await expect(test.invoke("db", { action: "getShop", payload: {} })).resolves.toMatchObject({
      ok: false,
      code: "NOT_SIGNED_IN",
    });
    expect(await userNames(test)).toEqual(["سامر"]);
    // The data from before stand in that backup; nothing else of the restore stays beside them.
    expect(dataFiles(test)).toEqual(dataBefore);
    expect(statSync(live).mode & 0o777).toBe(0o600);

    // The backup taken first holds the data as it was just before the restore.
    await test.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
    const { internal } = await test.call("listBackups", {});
    expect(internal.slice(1).map((record) => record.file)).toEqual([
      beforeRestoreName(snapshotFileName(test.clock.now)),
      test.snapshot.file,
    ]);
    // The newest is the backup of the restored data, taken at once.
    expect(await test.platform.fileFacts(internal[0].path)).toMatchObject({ users: 1 });
    test.clock.now += 60_000;
    await test.call("restoreBackup", { path: internal[1].path });
    expect(await userNames(test)).toEqual(["سامر", "ليلى"]);
  });

  it("never prunes the snapshot it restores, even when it is the oldest of 30", async () => {
    const test = await shopWithSnapshot();
    for (let hour = 1; hour <= 29; hour++) {
      copyFileSync(
        test.snapshot.path,
        join(test.backupsDir, snapshotFileName(test.clock.now - 2 * HOUR + hour * 60_000)),
      );
    }
    await test.call("restoreBackup", { path: test.snapshot.path });
    expect(existsSync(test.snapshot.path)).toBe(true);
    // Thirty in the rotation, the snapshot restored (spared though the oldest) and the copy
    // taken before the restore.
    expect(readdirSync(test.backupsDir)).toHaveLength(32);
    expect(await userNames(test)).toEqual(["سامر"]);
  });

  it("accepts a path that normalises into the backups folder", async () => {
    const test = await shopWithSnapshot();
    const roundabout = `${test.backupsDir}/../backups/./${test.snapshot.file}`;
    await expect(test.call("restoreBackup", { path: roundabout })).resolves.toMatchObject({
      restored: test.snapshot.path,
    });
  });

  it.each([
    [
      "outside both folders",
      (dir: string) => join(dir, "elsewhere", "dafrel-x.db"),
      "INVALID",
      "هذه النسخة ليست من مجلدات النسخ المعروفة",
    ],
    [
      "in a folder that only begins with the folder's name",
      (dir: string) => join(dir, "backups-old", "dafrel-x.db"),
      "INVALID",
      "هذه النسخة ليست من مجلدات النسخ المعروفة",
    ],
    [
      "climbing out of the backups folder",
      (dir: string) => join(dir, "backups", "..", "dafrel.db"),
      "INVALID",
      "هذه النسخة ليست من مجلدات النسخ المعروفة",
    ],
    ["missing", () => undefined, "INVALID", "هذه النسخة ليست من مجلدات النسخ المعروفة"],
    [
      "not a database",
      (dir: string) => join(dir, "backups", "dafrel-notes.db"),
      "INVALID",
      NOT_A_BACKUP_MESSAGE,
    ],
    [
      "not there",
      (dir: string) => join(dir, "backups", "dafrel-gone.db"),
      "NOT_FOUND",
      BACKUP_GONE_MESSAGE,
    ],
  ])("refuses a path %s with %s and changes nothing", async (_case, pathIn, code, message) => {
    const test = await shopWithSnapshot();
    writeFileSync(join(test.backupsDir, "dafrel-notes.db"), "لا شيء هنا");
    mkdirSync(join(test.driver.dataDir, "backups-old"));
    copyFileSync(test.snapshot.path, join(test.driver.dataDir, "backups-old", "dafrel-x.db"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const before = readdirSync(test.backupsDir).sort();

    await expect(
      test.invoke("restoreBackup", { path: pathIn(test.driver.dataDir) }),
    ).resolves.toEqual({
      ok: false,
      code,
      message,
    });
    expect(readdirSync(test.backupsDir).sort()).toEqual(before);
    await expect(test.call("db", { action: "getShop", payload: {} })).resolves.toBeTruthy();
  });

  it.each([
    [
      "taking the backup first",
      (test: TestBackend) =>
        vi.spyOn(test.platform, "vacuumInto").mockRejectedValueOnce("database or disk is full"),
    ],
    [
      "copying the snapshot beside the database",
      (test: TestBackend) =>
        vi
          .spyOn(test.platform.fs, "copy")
          .mockRejectedValueOnce("لا مساحة كافية على القرص (os error 28)"),
    ],
    [
      "checking the copied file",
      (test: TestBackend) => {
        const verify = test.platform.verifyDb;
        vi.spyOn(test.platform, "verifyDb").mockImplementation((path) =>
          path.endsWith(".restore.partial")
            ? Promise.reject("backup integrity check failed: page 7")
            : verify(path),
        );
      },
    ],
    [
      "moving the copy into place",
      (test: TestBackend) => {
        const rename = test.platform.fs.rename;
        vi.spyOn(test.platform.fs, "rename").mockImplementation((from, to) =>
          from.endsWith(".restore.partial")
            ? Promise.reject("Input/output error (os error 5)")
            : rename(from, to),
        );
      },
    ],
    [
      "opening the restored database",
      (test: TestBackend) =>
        vi.spyOn(test.platform, "openDb").mockRejectedValueOnce("unable to open database file"),
    ],
  ])("keeps the original data in place and open when %s fails", async (step, inject) => {
    const test = await shopWithSnapshot();
    const before = dataFiles(test);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    inject(test);

    // A disk that filled or failed is told as such; any other failure is unexpected.
    const code =
      step.startsWith("taking") || step.startsWith("copying")
        ? "DISK_FULL"
        : step.startsWith("moving")
          ? "DISK_FAILING"
          : "INTERNAL";
    await expect(test.invoke("restoreBackup", { path: test.snapshot.path })).resolves.toMatchObject(
      { ok: false, code },
    );
    expect(dataFiles(test)).toEqual(before);
    expect(await userNames(test)).toEqual(["سامر", "ليلى"]);
    await test.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
    await expect(test.call("db", { action: "getShop", payload: {} })).resolves.toMatchObject({
      name: "بقالة الأمل",
    });
    expect(existsSync(test.snapshot.path)).toBe(true);
  });
});

describe("restoreFromFile", () => {
  it("needs nobody signed in before setup, so a new till can start from a stick", async () => {
    const shop = await shopWithSnapshot();
    const stick = join(shop.driver.dataDir, "stick");
    mkdirSync(stick);
    copyFileSync(shop.snapshot.path, join(stick, "shop.db"));

    const fresh = await startTestBackend();
    const pick = vi
      .spyOn(fresh.platform, "pickFile")
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce(join(stick, "shop.db"));
    await expect(fresh.call("restoreFromFile", {})).resolves.toBeNull();
    await expect(fresh.call("restoreFromFile", {})).resolves.toMatchObject({
      restored: join(stick, "shop.db"),
      previous: expect.any(String),
    });
    expect(pick).toHaveBeenCalledWith("اختر ملف نسخة Dafrel الاحتياطية", ["db"]);
    expect(await userNames(fresh)).toEqual(["سامر"]);
  });

  it("backs the restored shop up at once: the last backup is a copy of it, never one of the data it replaced", async () => {
    const sold = await shopWithSales(3, 3);
    const fresh = await startTestBackend();
    // The new device's first start backs up its empty data.
    await fresh.backend.startBackupSchedule(() => undefined);
    fresh.clock.now += HOUR;
    vi.spyOn(fresh.platform, "pickFile").mockResolvedValue(sold.snapshots[0]);
    const restored = await fresh.call("restoreFromFile", {});
    expect(restored?.copy).toMatchObject({ facts: { sales: 3, last_invoice: 1003 } });
    fresh.clock.now += 60_000;

    const status = await fresh.call("backupStatus", {});
    expect(status.age_ms).toBe(60_000);
    const named = status.backups.find(
      (record) =>
        !record.before_restore && Date.parse(record.created_at) === fresh.clock.now - 60_000,
    );
    expect(await fresh.platform.fileFacts(named!.path)).toMatchObject({ sales: 3 });
    expect(status.backups.map((record) => record.before_restore === true).sort()).toEqual([
      false,
      false,
      true,
    ]);
  });

  it("says there is no backup of the restored shop when its backup fails", async () => {
    const sold = await shopWithSales(3, 3);
    const fresh = await startTestBackend();
    await fresh.backend.startBackupSchedule(() => undefined);
    fresh.clock.now += HOUR;
    vi.spyOn(fresh.platform, "pickFile").mockResolvedValue(sold.snapshots[0]);
    const vacuumInto = fresh.platform.vacuumInto;
    let copies = 0;
    vi.spyOn(fresh.platform, "vacuumInto").mockImplementation(async (...args) => {
      // The copy before the restore is taken; the one after it fails.
      if (++copies > 1) throw new Error("disk I/O error");
      return vacuumInto(...args);
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(fresh.call("restoreFromFile", {})).resolves.toMatchObject({
      restored: sold.snapshots[0],
    });
    expect((await fresh.query("SELECT COUNT(*) AS n FROM invoices"))[0]).toEqual({ n: 3 });
    await expect(fresh.call("backupStatus", {})).resolves.toMatchObject({ age_ms: null });
  });

  it("needs the owner once set up, and refuses the live database itself", async () => {
    const test = await shopWithSnapshot();
    const cashier = (await test.call("auth.status", {})).users.find(
      (user) => user.name === "ليلى",
    )!;
    vi.spyOn(test.platform, "pickFile").mockResolvedValue(`${test.driver.dataDir}/./dafrel.db`);
    await expect(test.invoke("restoreFromFile", {})).resolves.toEqual({
      ok: false,
      code: "INVALID",
      message: LIVE_DATABASE_MESSAGE,
    });

    await test.call("auth.login", { user_id: cashier.id, pin: "5678" });
    await expect(test.invoke("restoreFromFile", {})).resolves.toMatchObject({
      ok: false,
      code: "FORBIDDEN",
    });
    await test.call("auth.logout", {});
    await expect(test.invoke("restoreFromFile", {})).resolves.toMatchObject({
      ok: false,
      code: "FORBIDDEN",
    });
  });
});

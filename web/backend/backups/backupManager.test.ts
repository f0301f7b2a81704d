import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { createPlatform, type Platform } from "../../boot/platform";
import { useHostDriver } from "../../test/hostDriver";
import { openMigratedDatabase } from "../../test/testDatabase";
import {
  ageOfNewest,
  createBackupManager,
  EXTERNAL_MISSING,
  lastRestoreOrder,
} from "./backupManager";
import { beforeRestoreName, snapshotFileName } from "../../domain/backups/snapshotNames";
import { STICK_COPY_FAILED } from "../../domain/backups/backupWords";
import { DISK_FAILURE_REASONS } from "../../domain/diskFailures";

const driver = useHostDriver();
let platform: Platform;
let folderCount = 0;
// The open database; the snapshot is taken of the open connection, its size is read from here.
let dbPath: string;

beforeAll(async () => {
  platform = await createPlatform({
    invoke: driver.invoke,
    shell: () => Promise.reject("لا نوافذ"),
  });
  const db = await openMigratedDatabase(driver);
  await db.run("INSERT INTO counters (name, value) VALUES ('invoice', 41)");
  dbPath = join(driver.dataDir, readdirSync(driver.dataDir).find((name) => name.endsWith(".db"))!);
});

const T0 = Date.UTC(2026, 0, 10, 8, 0, 0, 0);
const HOUR = 3_600_000;

function newFolder(): string {
  const folder = join(driver.dataDir, `folder-${++folderCount}`);
  mkdirSync(folder);
  return folder;
}

/** Placeholder snapshot files, one per hour before T0; listing and pruning never open them. */
function placeSnapshots(folder: string, count: number): string[] {
  const names = Array.from({ length: count }, (_, i) => snapshotFileName(T0 - (count - i) * HOUR));
  for (const name of names) writeFileSync(join(folder, name), "old");
  return names;
}

describe("backup manager", () => {
  it("writes one verified snapshot, readable by the owner only, under the time's name", async () => {
    const folder = join(driver.dataDir, "fresh", "backups");
    const record = await createBackupManager(platform).createBackup(dbPath, folder, T0);

    expect(record).toEqual({
      file: "dafrel-2026-01-10T08-00-00-000Z.db",
      path: join(folder, "dafrel-2026-01-10T08-00-00-000Z.db"),
      size: statSync(record.path).size,
      created_at: "2026-01-10T08:00:00.000Z",
    });
    expect(readdirSync(folder)).toEqual([record.file]);
    expect(statSync(record.path).mode & 0o777).toBe(0o600);
    await expect(platform.verifyDb(record.path)).resolves.toBeNull();
  });

  it("replaces a partial file left by an earlier failure", async () => {
    const folder = newFolder();
    writeFileSync(join(folder, snapshotFileName(T0) + ".partial"), "half a copy");
    const record = await createBackupManager(platform).createBackup(dbPath, folder, T0);
    expect(readdirSync(folder)).toEqual([record.file]);
  });

  it("never replaces a snapshot taken in the same millisecond: the next one takes the next free name", async () => {
    const folder = newFolder();
    const manager = createBackupManager(platform);
    writeFileSync(join(folder, snapshotFileName(T0)), "the snapshot being restored");
    const first = await manager.createBackup(dbPath, folder, T0);
    const second = await manager.createBackup(dbPath, folder, T0);

    // Named in the order made, each dated by the clock that made it.
    expect([first.file, second.file]).toEqual([
      snapshotFileName(T0 + 1, T0),
      snapshotFileName(T0 + 2, T0),
    ]);
    expect([first.created_at, second.created_at]).toEqual([
      "2026-01-10T08:00:00.000Z",
      "2026-01-10T08:00:00.000Z",
    ]);
    expect(readFileSync(join(folder, snapshotFileName(T0)), "utf8")).toBe(
      "the snapshot being restored",
    );
    expect(readdirSync(folder)).toHaveLength(3);
  });

  it("removes the partial file and passes the error on when the snapshot fails its check", async () => {
    const folder = newFolder();
    const failing = {
      ...platform,
      verifyDb: vi.fn().mockRejectedValue("backup integrity check failed: page 3"),
    };
    await expect(createBackupManager(failing).createBackup(dbPath, folder, T0)).rejects.toBe(
      "backup integrity check failed: page 3",
    );
    expect(failing.verifyDb).toHaveBeenCalledWith(join(folder, snapshotFileName(T0) + ".partial"));
    expect(readdirSync(folder)).toEqual([]);
  });

  it("lists only snapshot names, newest name first, and nothing for a missing folder", async () => {
    const manager = createBackupManager(platform);
    expect(await manager.listBackups(join(driver.dataDir, "never-made"))).toEqual([]);

    const folder = newFolder();
    const [older, newer] = placeSnapshots(folder, 2);
    writeFileSync(join(folder, "dafrel-manual.db"), "kept by hand");
    writeFileSync(join(folder, newer + ".partial"), "x");
    writeFileSync(join(folder, "notes.txt"), "x");
    writeFileSync(join(folder, "dafrel.db"), "x");
    mkdirSync(join(folder, "sub"));

    const listed = await manager.listBackups(folder);
    expect(listed.map((record) => [record.file, record.created_at])).toEqual([
      ["dafrel-manual.db", "1970-01-01T00:00:00.000Z"],
      [newer, new Date(T0 - HOUR).toISOString()],
      [older, new Date(T0 - 2 * HOUR).toISOString()],
    ]);
    expect(listed[0]).toMatchObject({ path: join(folder, "dafrel-manual.db"), size: 12 });
  });

  it("keeps the newest 30 after a run, leaves other files alone, and spares the file it is told to", async () => {
    const manager = createBackupManager(platform);
    const folder = newFolder();
    const names = placeSnapshots(folder, 31);
    writeFileSync(join(folder, "notes.txt"), "x");
    for (const leftover of [
      names[5] + ".partial",
      names[5] + ".partial-journal",
      ".dafrel-write-0a1b2c3d.partial",
    ]) {
      writeFileSync(join(folder, leftover), "left by a power cut");
    }

    const run = await manager.runBackups({
      dbPath,
      internalDir: folder,
      externalDir: null,
      now: () => T0,
    });
    expect(run).toEqual({
      internal: expect.objectContaining({ file: snapshotFileName(T0) }),
      external: null,
    });
    const left = readdirSync(folder);
    expect(left).toHaveLength(31);
    expect(left).toContain("notes.txt");
    expect(left).not.toContain(names[0]);
    expect(left).not.toContain(names[1]);

    const spared = join(folder, names[2]);
    expect(await manager.pruneBackups(folder, 28, spared)).toEqual([names[3]]);
    expect(existsSync(spared)).toBe(true);
  });

  it("copies to the external folder under the same name, and reports a missing or failing one", async () => {
    const manager = createBackupManager(platform);
    const internalDir = newFolder();
    const externalDir = newFolder();
    const run = await manager.runBackups({
      dbPath,
      internalDir,
      externalDir,
      now: () => T0,
    });
    expect(run.external).toEqual({
      ok: true,
      backup: { ...run.internal, path: join(externalDir, run.internal.file) },
    });

    // A name taken in either folder moves both copies to the next free millisecond.
    writeFileSync(join(externalDir, snapshotFileName(T0 + 10)), "a stick's older copy");
    const clash = await manager.runBackups({
      dbPath,
      internalDir,
      externalDir,
      now: () => T0 + 10,
    });
    expect(clash.internal.file).toBe(snapshotFileName(T0 + 11, T0 + 10));
    expect(clash.external).toEqual({
      ok: true,
      backup: { ...clash.internal, path: join(externalDir, clash.internal.file) },
    });

    const missing = join(driver.dataDir, "unplugged-stick");
    const unplugged = await manager.runBackups({
      dbPath,
      internalDir,
      externalDir: missing,
      now: () => T0 + 12,
    });
    expect(unplugged.external).toEqual({ ok: false, error: EXTERNAL_MISSING });
    expect(existsSync(missing)).toBe(false);

    // A read-only stick: the external copy fails with the system's text; the internal one stands.
    const readOnly = newFolder();
    const failing = {
      ...platform,
      fs: {
        ...platform.fs,
        copy: (from: string, to: string) =>
          to.startsWith(readOnly)
            ? Promise.reject("Read-only file system (os error 30)")
            : platform.fs.copy(from, to),
      },
    };
    const refused = await createBackupManager(failing).runBackups({
      dbPath,
      internalDir,
      externalDir: readOnly,
      now: () => T0 + 13,
    });
    expect(refused.external).toEqual({
      ok: false,
      // The stick's own failure in our words, not the system's English.
      error: `${STICK_COPY_FAILED}: ${DISK_FAILURE_REASONS.read_only}`,
    });
    expect(existsSync(refused.internal.path)).toBe(true);
  });

  it("says a stick pulled out during the copy in Arabic first and the system's words after", async () => {
    const manager = createBackupManager({
      ...platform,
      fs: {
        ...platform.fs,
        // The stick goes while its copy is being written: the real host answers what it finds.
        copy: async (from: string, to: string) => {
          if (to.startsWith(stick)) rmSync(stick, { recursive: true, force: true });
          return platform.fs.copy(from, to);
        },
      },
    });
    const internalDir = newFolder();
    const stick = newFolder();
    const run = await manager.runBackups({
      dbPath,
      internalDir,
      externalDir: stick,
      now: () => T0,
    });
    expect(run.external?.ok).toBe(false);
    const error = run.external && !run.external.ok ? run.external.error : "";
    const [ours, system] = error.split(". رسالة النظام: ");
    expect(ours).toBe(STICK_COPY_FAILED);
    // The host's own text follows, whole, with the system's error number.
    expect(system).toMatch(/\(os error \d+\)/);
    expect(existsSync(run.internal.path)).toBe(true);
  });

  it("ages the folder by its newest snapshot time, whatever name sorts first", async () => {
    const manager = createBackupManager(platform);
    const folder = newFolder();
    expect(await manager.lastBackupAge(folder, T0)).toBeNull();
    placeSnapshots(folder, 3);
    writeFileSync(join(folder, "dafrel-manual.db"), "x");
    expect(await manager.lastBackupAge(folder, T0 + 5 * 60_000)).toBe(HOUR + 5 * 60_000);
  });
});

describe("the age of the last backup of the shop as it is", () => {
  const record = (orderMs: number, beforeRestore = false) => {
    const plain = snapshotFileName(orderMs);
    const file = beforeRestore ? beforeRestoreName(plain) : plain;
    return {
      file,
      path: `/b/${file}`,
      size: 1,
      created_at: new Date(orderMs).toISOString(),
      ...(beforeRestore ? { before_restore: true } : {}),
    };
  };
  it.each([
    ["the newest copy", [record(T0 - HOUR), record(T0 - 2 * HOUR)], HOUR],
    [
      "no copy when the only ones hold the data a restore replaced",
      [record(T0 - HOUR, true), record(T0 - 2 * HOUR)],
      null,
    ],
    [
      "the copy taken after the restore",
      [record(T0 - HOUR + 1), record(T0 - HOUR, true), record(T0 - 2 * HOUR)],
      HOUR - 1,
    ],
  ])("is %s", (_case, records, ms) => {
    expect(ageOfNewest(records, T0)).toEqual({ ms, unknown: false });
  });

  it("takes the time of the restore from this device's folder for the stick's copies", () => {
    const stick = [record(T0 - 2 * HOUR)];
    expect(ageOfNewest(stick, T0, lastRestoreOrder([record(T0 - HOUR, true)]))).toEqual({
      ms: null,
      unknown: false,
    });
    expect(ageOfNewest(stick, T0, lastRestoreOrder([]))).toEqual({ ms: 2 * HOUR, unknown: false });
  });
});

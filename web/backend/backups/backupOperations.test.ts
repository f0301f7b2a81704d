import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EXTERNAL_MISSING } from "./backupManager";
import { snapshotFileName } from "../../domain/backups/snapshotNames";
import {
  OWNER_PIN,
  startSetUpBackend,
  startTestBackend,
  type TestBackend,
} from "../testing/backendHarness";
import { salePayload } from "../../test/postingFixture";

const HOUR = 3_600_000;
const INTERVAL = 6 * HOUR;

afterEach(() => {
  vi.restoreAllMocks();
});

const snapshots = (test: TestBackend) => readdirSync(join(test.driver.dataDir, "backups")).sort();
const deviceConfigOf = (test: TestBackend) =>
  JSON.parse(readFileSync(join(test.driver.dataDir, "device-config.json"), "utf8"));

/** An interval function that hands its tick to the test. */
function manualInterval() {
  const timer = { tick: () => undefined as void, ms: 0, started: 0 };
  const every = (tick: () => void, ms: number) => {
    Object.assign(timer, { tick, ms, started: timer.started + 1 });
  };
  return { timer, every };
}

describe("backup operations", () => {
  it("backs up on demand for the owner only, and shows the status to anyone", async () => {
    const test = await startSetUpBackend();
    const run = await test.call("backupNow", {});
    expect(run).toEqual({
      internal: {
        file: snapshotFileName(test.clock.now),
        path: join(test.driver.dataDir, "backups", snapshotFileName(test.clock.now)),
        size: statSync(run.internal.path).size,
        created_at: new Date(test.clock.now).toISOString(),
      },
      external: null,
    });

    test.clock.now += 90_000;
    await test.call("auth.logout", {});
    await expect(test.invoke("backupNow", {})).resolves.toMatchObject({
      ok: false,
      code: "FORBIDDEN",
    });
    await expect(test.call("backupStatus", {})).resolves.toEqual({
      dir: join(test.driver.dataDir, "backups"),
      age_ms: 90_000,
      age_unknown: false,
      error: null,
      backups: [run.internal],
      external_dir: null,
      external_age_ms: null,
      external_age_unknown: false,
      external_error: null,
      external_note: null,
      can_export: false,
      exported_age_ms: null,
      disk_failure: null,
      data_damaged: null,
    });
  });

  it("lists at most 10 snapshots in the status, newest first", async () => {
    const test = await startSetUpBackend();
    for (let i = 0; i < 12; i++) {
      await test.call("backupNow", {});
      test.clock.now += HOUR;
    }
    const status = await test.call("backupStatus", {});
    expect(status.backups).toHaveLength(10);
    expect(status.backups[0].file).toBe(snapshotFileName(test.clock.now - HOUR));
    expect((await test.call("listBackups", {})).internal).toHaveLength(12);
  });

  it("answers UNSUPPORTED for an export where there is no export dialog, without a backup", async () => {
    const test = await startSetUpBackend();
    await expect(test.invoke("backupExport", {})).resolves.toEqual({
      ok: false,
      code: "UNSUPPORTED",
      message: "الحفظ غير متاح في هذه النسخة",
    });
    expect(readdirSync(test.driver.dataDir)).not.toContain("backups");
  });

  it("copies to a chosen external folder, reports it when it goes missing, and forgets it when cleared", async () => {
    const test = await startSetUpBackend();
    const stick = join(test.driver.dataDir, "stick");
    mkdirSync(stick);
    const pick = vi
      .spyOn(test.platform, "pickFolder")
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce(stick);
    vi.spyOn(console, "error").mockImplementation(() => undefined);

    await expect(test.call("chooseExternalBackup", {})).resolves.toBeNull();
    expect(pick).toHaveBeenCalledWith("اختر مجلد النسخ الاحتياطي (الفلاشة)");
    const chosen = await test.call("chooseExternalBackup", {});
    expect(chosen?.external).toEqual({
      ok: true,
      backup: expect.objectContaining({ path: join(stick, chosen!.internal.file) }),
    });
    expect(deviceConfigOf(test).external_backup_dir).toBe(stick);
    await expect(test.call("listBackups", {})).resolves.toEqual({
      internal: [chosen!.internal],
      external: [expect.objectContaining({ file: chosen!.internal.file })],
    });

    // A snapshot on the stick may be restored by its path.
    test.clock.now += HOUR;
    await expect(
      test.call("restoreBackup", { path: join(stick, chosen!.internal.file) }),
    ).resolves.toMatchObject({
      restored: join(stick, chosen!.internal.file),
    });
    await test.call("auth.login", { user_id: test.ownerId, pin: "1234" });

    rmSync(stick, { recursive: true });
    test.clock.now += HOUR;
    const unplugged = await test.call("backupNow", {});
    expect(unplugged.external).toEqual({ ok: false, error: EXTERNAL_MISSING });
    expect(console.error).toHaveBeenCalledWith(
      "[dafrel] external backup failed:",
      EXTERNAL_MISSING,
    );
    await expect(test.call("backupStatus", {})).resolves.toMatchObject({
      external_dir: stick,
      external_age_ms: null,
      external_error: EXTERNAL_MISSING,
    });
    await expect(test.call("listBackups", {})).resolves.toMatchObject({ external: [] });

    await expect(test.call("clearExternalBackup", {})).resolves.toBeNull();
    expect(deviceConfigOf(test)).not.toHaveProperty("external_backup_dir");
    await expect(test.call("backupStatus", {})).resolves.toMatchObject({ external_dir: null });
  });
});

describe("file dialogs held open", () => {
  /** A shop with a snapshot to restore and a stick folder to choose. */
  async function shop() {
    const test = await startSetUpBackend();
    const snapshot = (await test.call("backupNow", {})).internal;
    test.clock.now += HOUR;
    const stick = join(test.driver.dataDir, "stick");
    mkdirSync(stick);
    return { ...test, snapshot, stick };
  }
  type Shop = Awaited<ReturnType<typeof shop>>;

  const dialogs = {
    chooseExternalBackup: { dialog: "pickFolder", chosen: (test: Shop) => test.stick },
    restoreFromFile: { dialog: "pickFile", chosen: (test: Shop) => test.snapshot.path },
  } as const;
  type DialogOp = keyof typeof dialogs;

  /** The operation started with its dialog held open until `choose` is called. */
  async function withDialogOpen(test: Shop, op: DialogOp) {
    const { dialog, chosen } = dialogs[op];
    let choose: (path: string | null) => void = () => undefined;
    let opened: () => void = () => undefined;
    const dialogOpen = new Promise<void>((resolve) => (opened = resolve));
    vi.spyOn(test.platform, dialog).mockImplementation(() => {
      opened();
      return new Promise((resolve) => (choose = resolve));
    });
    const answer = test.invoke(op, {});
    await dialogOpen;
    return { answer, choose: () => choose(chosen(test)) };
  }

  const state = async (test: Shop) => ({
    sales: (await test.query<{ n: number }>("SELECT COUNT(*) AS n FROM invoices"))[0].n,
    external: existsSync(join(test.driver.dataDir, "device-config.json"))
      ? (deviceConfigOf(test).external_backup_dir ?? null)
      : null,
    backups: snapshots(test).length,
    onStick: readdirSync(test.stick).length,
  });

  it.each<[DialogOp, (test: Shop) => object]>([
    // The sale is kept and the first copy on the stick holds it.
    [
      "chooseExternalBackup",
      (test) => ({ sales: 1, external: test.stick, backups: 2, onStick: 1 }),
    ],
    // The snapshot from before the sale comes back; the backup taken first holds the sale, the
    // one taken after holds the restored data.
    ["restoreFromFile", () => ({ sales: 0, external: null, backups: 3, onStick: 0 })],
  ])("%s answers a sale while its dialog is open, then does its work", async (op, after) => {
    const test = await shop();
    const open = await withDialogOpen(test, op);
    const sale = salePayload("SALE-1", [{ product_id: null, name: "شاي", qty: 1, price: 5 }]);
    await expect(
      test.invoke("db", { action: "completeSaleFast", payload: sale }),
    ).resolves.toMatchObject({ ok: true });
    open.choose();
    expect(await open.answer).toMatchObject({ ok: true });
    expect(await state(test)).toEqual(after(test));
  });

  it.each<DialogOp>(["chooseExternalBackup", "restoreFromFile"])(
    "%s does nothing when the owner signed out while its dialog was open",
    async (op) => {
      const test = await shop();
      const open = await withDialogOpen(test, op);
      await test.call("auth.logout", {});
      open.choose();
      expect(await open.answer).toMatchObject({ ok: false, code: "FORBIDDEN" });
      await test.call("auth.login", { user_id: test.ownerId, pin: OWNER_PIN });
      expect(await state(test)).toEqual({ sales: 0, external: null, backups: 1, onStick: 0 });
    },
  );
});

describe("backup schedule and exit backup", () => {
  it("backs up at the first start, then on every interval, and once more when closing", async () => {
    const test = await startTestBackend();
    const { timer, every } = manualInterval();
    await test.backend.startBackupSchedule(every);
    expect(snapshots(test)).toEqual([snapshotFileName(test.clock.now)]);
    expect(timer).toMatchObject({ ms: INTERVAL, started: 1 });

    test.clock.now += HOUR;
    timer.tick();
    await test.backend.backupIfDue();
    expect(snapshots(test)).toHaveLength(2);

    test.clock.now += HOUR;
    await test.backend.shutdown();
    expect(snapshots(test)).toHaveLength(3);
    // The window is going away: a tick that fires now must not try the closed database.
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    test.clock.now += INTERVAL;
    timer.tick();
    await test.backend.backupIfDue();
    expect(console.error).not.toHaveBeenCalledWith(
      "[dafrel] scheduled backup failed",
      expect.anything(),
    );
    expect(snapshots(test)).toHaveLength(3);
  });

  it("takes no start-up backup 5 hours after the newest, and one when it is over 6 hours old", async () => {
    const test = await startSetUpBackend();
    await test.call("backupNow", {});
    test.clock.now += 5 * HOUR;
    await test.backend.startBackupSchedule(manualInterval().every);
    expect(snapshots(test)).toHaveLength(1);

    test.clock.now += HOUR;
    await test.backend.backupIfDue();
    expect(snapshots(test)).toHaveLength(1);
    test.clock.now += 1;
    await test.backend.backupIfDue();
    expect(snapshots(test)).toHaveLength(2);
  });

  it("logs a failed start-up backup and still starts the interval", async () => {
    const test = await startTestBackend();
    vi.spyOn(test.platform, "vacuumInto").mockRejectedValueOnce("database or disk is full");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { timer, every } = manualInterval();
    await test.backend.startBackupSchedule(every);
    expect(console.error).toHaveBeenCalledWith(
      "[dafrel] startup backup failed",
      "database or disk is full",
    );
    expect(timer.started).toBe(1);
    expect(snapshots(test)).toEqual([]);
  });
});

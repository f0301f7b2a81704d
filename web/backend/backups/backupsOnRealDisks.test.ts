// Backups where a shop keeps them: a stick that is read-only or too small for every snapshot, a
// data folder on a nearly full disk. Each disk is a small file system mounted for the test.
import { copyFileSync, existsSync, readdirSync, statfsSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startHostDriver } from "../../test/hostDriver";
import { salePayload } from "../../test/postingFixture";
import { mountRefusal, mountSmallDisk, type SmallDisk } from "../../test/smallDisk";
import { DISK_FULL_MESSAGE } from "../diskFull";
import { startSetUpBackend, type TestBackend } from "../testing/backendHarness";
import {
  copyOfFolder,
  shopFolderWithSnapshot,
  signInOwner,
  startOn,
} from "../testing/interruptedShop";

const HOUR = 3_600_000;
const MB = 1024 * 1024;
const refusal = mountRefusal();
if (refusal !== null) console.log(`backups on real disks skipped: ${refusal}`);

const disks: SmallDisk[] = [];
afterEach(() => {
  for (const disk of disks.splice(0)) disk.unmount();
});
function disk(megabytes: number): SmallDisk {
  const mounted = mountSmallDisk(megabytes);
  disks.push(mounted);
  return mounted;
}

const freeBytes = (dir: string) => {
  const space = statfsSync(dir);
  return space.bavail * space.bsize;
};
const startsInArabic = (text: string) => /^[\u0600-\u06FF]/.test(text);

/** Adds `megabytes` of rows the backups must carry, and folds the log into the file. */
async function grow(test: TestBackend, megabytes: number) {
  await test.query("CREATE TABLE IF NOT EXISTS ballast (b BLOB)");
  await test.query(
    "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) " +
      "INSERT INTO ballast SELECT randomblob(65536) FROM n",
    [megabytes * 16],
  );
  await test.query("PRAGMA wal_checkpoint(TRUNCATE)");
}

const sale = (test: TestBackend, id: string) =>
  test.invoke("db", {
    action: "completeSaleFast",
    payload: salePayload(id, [{ product_id: null, name: "شاي", qty: 1, price: 5 }]),
  });
const storedSales = async (test: TestBackend) =>
  (await test.query<{ n: number }>("SELECT COUNT(*) AS n FROM invoices"))[0].n;

describe.skipIf(refusal !== null)("a stick mounted read-only", () => {
  /** A shop whose stick holds its snapshot (owner only; a cashier was added after) read-only. */
  async function shopWithReadOnlyStick() {
    const shop = await shopFolderWithSnapshot();
    const dataDir = copyOfFolder(shop.dataDir);
    const stick = disk(8);
    const onStick = join(stick.dir, basename(shop.snapshot));
    copyFileSync(shop.snapshot, onStick);
    writeFileSync(
      join(dataDir, "device-config.json"),
      JSON.stringify({ external_backup_dir: stick.dir }),
    );
    stick.readOnly();
    const test = await startOn(dataDir);
    await signInOwner(test);
    return { test, stick, onStick };
  }

  it("checks a snapshot there without writing beside it", async () => {
    const { test, stick, onStick } = await shopWithReadOnlyStick();
    await expect(test.driver.invoke("db_verify", { path: onStick })).resolves.toBeNull();
    expect(readdirSync(stick.dir).sort()).toEqual([basename(onStick)]);
  });

  it.each(["restoreBackup", "restoreFromFile"] as const)(
    "%s brings its snapshot back, and the failed copy to it is told in Arabic",
    async (op) => {
      const { test, onStick } = await shopWithReadOnlyStick();
      vi.spyOn(test.platform, "pickFile").mockResolvedValue(onStick);
      const answer = await test.invoke(op, op === "restoreBackup" ? { path: onStick } : {});
      expect(answer).toMatchObject({ ok: true, data: { restored: onStick } });
      const users = await test.query<{ name: string }>("SELECT name FROM users");
      expect(users.map((user) => user.name)).toEqual(["سامر"]);

      // The backup taken before the restore could not be copied to the stick.
      const status = await test.call("backupStatus", {});
      expect(status.external_error).not.toBeNull();
      expect(startsInArabic(status.external_error!)).toBe(true);
      expect(status.external_error).toContain("للقراءة فقط");
    },
  );
});

describe.skipIf(refusal !== null)("a data folder on a nearly full disk", () => {
  /** A shop of about 24 MB on a disk of 64 MB, filled until `leftMb` stay free. */
  async function shopOnNearlyFullDisk(leftMb: number) {
    const data = disk(64);
    const test = await startSetUpBackend({}, { driver: startHostDriver({ dataDir: data.dir }) });
    await grow(test, 24);
    writeFileSync(
      join(data.dir, "other-files"),
      Buffer.alloc(Math.max(0, freeBytes(data.dir) - leftMb * MB)),
    );
    return { test, data };
  }

  it("refuses the backup in words, and a sale sent beside it is answered and stored", async () => {
    const { test } = await shopOnNearlyFullDisk(16);
    const before = await storedSales(test);
    const backup = test.invoke("backupNow", {});
    const sold = await sale(test, "SALE-BESIDE-BACKUP");
    expect(sold).toMatchObject({ ok: true });
    const refused = await backup;
    expect(refused).toMatchObject({ ok: false, code: "DISK_FULL" });
    const message = (refused as { message: string }).message;
    expect(message).toMatch(
      /^القرص ممتلئ تقريبًا، فلم تُؤخذ النسخة الاحتياطية: تحتاج \d+ ميغابايت فارغة/,
    );
    expect(message).toMatch(/والفارغ 1[56] ميغابايت/);
    expect(await storedSales(test)).toBe(before + 1);

    // The panel and the support report say it until a backup is taken.
    expect((await test.call("backupStatus", {})).error).toBe(message);
    const report = await test.call("support.report", {});
    expect(report.report.backup.error).toBe(message);
    expect(report.message).toContain("تعذّرت آخر نسخة احتياطية: " + message);
  });

  it("words a sale refused for a full disk as such", async () => {
    const { test, data } = await shopOnNearlyFullDisk(0);
    // Whatever the first filler left is taken too.
    writeFileSync(join(data.dir, "more-files"), Buffer.alloc(freeBytes(data.dir)));
    expect(await sale(test, "SALE-ON-FULL-DISK")).toEqual({
      ok: false,
      code: "DISK_FULL",
      message: DISK_FULL_MESSAGE,
    });
  });
});

describe.skipIf(refusal !== null)("a stick too small for thirty snapshots", () => {
  it("loses its oldest snapshots to take each new one, and the panel says so", async () => {
    const test = await startSetUpBackend();
    await grow(test, 1);
    const stick = disk(6);
    writeFileSync(
      join(test.driver.dataDir, "device-config.json"),
      JSON.stringify({ external_backup_dir: stick.dir }),
    );
    const made: string[] = [];
    let roomMade = 0;
    for (let round = 0; round < 12; round++) {
      test.clock.now += 6 * HOUR;
      const run = await test.call("backupNow", {});
      expect(run.external).toMatchObject({ ok: true });
      if (run.external?.ok && run.external.made_room) roomMade += run.external.made_room.length;
      made.push(run.internal.file);
    }
    const onStick = readdirSync(stick.dir).sort();
    expect(roomMade).toBeGreaterThan(0);
    expect(onStick.length).toBeGreaterThan(1);
    // The newest ones, the last made among them.
    expect(onStick).toEqual(made.slice(-onStick.length));
    expect(made.length - onStick.length).toBe(roomMade);
    const status = await test.call("backupStatus", {});
    expect(status.external_error).toBeNull();
    expect(status.external_note).toMatch(
      /^لم تتّسع الفلاشة لكل النسخ، فحُذف منها أقدمها \(نسخة واحدة\)/,
    );
  });

  it("keeps its snapshots when deleting them all would not make room", async () => {
    const test = await startSetUpBackend();
    const stick = disk(4);
    writeFileSync(
      join(test.driver.dataDir, "device-config.json"),
      JSON.stringify({ external_backup_dir: stick.dir }),
    );
    const first = await test.call("backupNow", {});
    expect(first.external).toMatchObject({ ok: true });
    await grow(test, 5);
    test.clock.now += 6 * HOUR;
    const second = await test.call("backupNow", {});
    expect(second.external).toMatchObject({ ok: false });
    const error = second.external && !second.external.ok ? second.external.error : "";
    expect(error).toMatch(/^لا تتّسع الفلاشة لهذه النسخة/);
    expect(readdirSync(stick.dir)).toEqual([first.internal.file]);
    expect(existsSync(second.internal.path)).toBe(true);
  });
});

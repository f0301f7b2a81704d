// A data file that is missing or empty beside the shop's snapshots is never taken for a new shop.
import { copyFileSync, existsSync, readdirSync, rmSync, statSync, truncateSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { findStartSnapshots, restoreAtStart, setSnapshotsAside } from "../../boot/startRestore";
import { startHostDriver } from "../../test/hostDriver";
import { startSetUpBackend } from "../testing/backendHarness";
import { copyOfFolder, newFolder, rowsIn, signInOwner, startOn } from "../testing/interruptedShop";
import { sell, shopWithSales, startFilesOf, type ShopOnDisk } from "../testing/shopWithSales";
import { MissingDataFileError } from "./shopSnapshots";

const HOUR = 3_600_000;

let shop: ShopOnDisk;
beforeAll(async () => {
  shop = await shopWithSales(6, 2);
}, 120_000);

const snapshotNames = (dir: string) =>
  existsSync(dir)
    ? readdirSync(dir)
        .filter((name) => /^dafrel-.*\.db$/.test(name))
        .sort()
    : [];

const salesIn = async (path: string) =>
  (await rowsIn<{ n: number }>(path, "SELECT COUNT(*) AS n FROM invoices"))[0].n;

const spoil = {
  empty: (file: string) => truncateSync(file, 0),
  missing: (file: string) => rmSync(file),
} as const;

describe.each(["empty", "missing"] as const)("a data file that is %s beside snapshots", (state) => {
  function spoiledCopy(): { dataDir: string; live: string } {
    const dataDir = copyOfFolder(shop.dataDir);
    const live = join(dataDir, "dafrel.db");
    spoil[state](live);
    return { dataDir, live };
  }

  it("stops the start, names the newest snapshots with their sales, and creates nothing", async () => {
    const { dataDir, live } = spoiledCopy();
    const before = snapshotNames(join(dataDir, "backups"));
    const started = startOn(dataDir);
    const refusal = await started.then(
      () => null,
      (error: unknown) => error,
    );
    expect(refusal).toBeInstanceOf(MissingDataFileError);
    const missing = refusal as MissingDataFileError;
    expect(missing.state).toBe(state);
    expect(missing.snapshots.map((snapshot) => snapshot.file)).toEqual(before.slice().reverse());
    expect(missing.snapshots[0].facts).toMatchObject({ sales: shop.sales, users: 1 });
    expect(missing.snapshots[0].facts.last_invoice).not.toBeNull();
    expect(missing.snapshots.at(-1)!.facts.sales).toBe(2);
    expect(state === "empty" ? statSync(live).size : existsSync(live)).toBe(
      state === "empty" ? 0 : false,
    );
    expect(snapshotNames(join(dataDir, "backups"))).toEqual(before);
  });

  it("starts on the newest snapshot restored from the start screen, every sale back, the old file set aside", async () => {
    const { dataDir, live } = spoiledCopy();
    const driver = startHostDriver({ dataDir });
    const files = await startFilesOf(driver);
    const [newest] = await findStartSnapshots(files);
    const { aside } = await restoreAtStart(files, newest.path);
    await driver.close();
    if (state === "empty") {
      expect(aside).toMatch(/dafrel\.db\.before-restore-/);
      expect(statSync(aside!).size).toBe(0);
    } else {
      expect(aside).toBeNull();
    }

    const test = await startOn(dataDir);
    await signInOwner(test);
    const [{ n }] = await test.query<{ n: number }>("SELECT COUNT(*) AS n FROM invoices");
    expect(n).toBe(shop.sales);
    expect(await salesIn(live)).toBe(shop.sales);
  });

  it("starts a new shop only after the snapshots are set aside, and keeps every one of them", async () => {
    const { dataDir } = spoiledCopy();
    const backups = join(dataDir, "backups");
    const before = snapshotNames(backups);
    const driver = startHostDriver({ dataDir });
    const moved = await setSnapshotsAside(await startFilesOf(driver));
    await driver.close();
    expect(moved).toEqual([
      { folder: expect.stringContaining("set-aside-"), moved: before.length },
    ]);
    expect(snapshotNames(moved[0].folder)).toEqual(before);

    const test = await startOn(dataDir);
    const status = await test.call("auth.status", {});
    expect(status.setup_done).toBe(false);
    expect(snapshotNames(backups)).toEqual([]);
  });
});

it("a start beside snapshots of a shop never set up opens a new shop as before", async () => {
  const dataDir = newFolder();
  const first = await startOn(dataDir);
  await first.backend.shutdown();
  await first.driver.close();
  expect(snapshotNames(join(dataDir, "backups")).length).toBe(1);
  rmSync(join(dataDir, "dafrel.db"));
  const again = await startOn(dataDir);
  expect((await again.call("auth.status", {})).setup_done).toBe(false);
});

it("after 35 runs of a shop with no sales, every snapshot that holds sales is still there", async () => {
  const dataDir = copyOfFolder(shop.dataDir);
  const backups = join(dataDir, "backups");
  const test = await startOn(dataDir);
  await signInOwner(test);
  for (let run = 0; run < 30; run += 1) {
    test.clock.now += HOUR;
    await test.call("backupNow", {});
  }
  await test.backend.shutdown();
  await test.driver.close();
  const withSales = snapshotNames(backups);
  expect(withSales.length).toBe(30);

  // The shop's file replaced by that of a shop set up again, without a sale.
  const other = newFolder();
  const fresh = await startSetUpBackend({}, { driver: startHostDriver({ dataDir: other }) });
  await fresh.backend.shutdown();
  await fresh.driver.close();
  copyFileSync(join(other, "dafrel.db"), join(dataDir, "dafrel.db"));

  const empty = await startOn(dataDir);
  await signInOwner(empty);
  empty.clock.now = Date.UTC(2027, 0, 1);
  for (let run = 0; run < 35; run += 1) {
    empty.clock.now += HOUR;
    await empty.call("backupNow", {});
  }
  const left = snapshotNames(backups);
  expect(withSales.filter((name) => !left.includes(name))).toEqual([]);
  expect(left.length).toBe(60);

  // Once the shop sells, the rotation keeps 30 again.
  await sell(empty, 1);
  empty.clock.now += HOUR;
  await empty.call("backupNow", {});
  expect(snapshotNames(backups).length).toBe(30);
}, 240_000);

// A page of the invoices table overwritten under a sound header: the start's check says so, every
// read or sale that meets it answers the damaged-file words, and a restore brings the shop back.
import { existsSync, openSync, closeSync, writeSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { startHostDriver } from "../../test/hostDriver";
import { salePayload } from "../../test/postingFixture";
import { DAMAGED_FILE_LINE } from "../../domain/support/supportReport";
import { DAMAGED_FILE_MESSAGE } from "../damagedFile";
import { startTestBackend, type TestBackend } from "../testing/backendHarness";
import { copyOfFolder, rowsIn, signInOwner } from "../testing/interruptedShop";
import { shopWithSales, type ShopOnDisk } from "../testing/shopWithSales";
import { DAMAGED_BACKUP_MESSAGE } from "./backupService";
import { LIVE_FILE_DAMAGED_MESSAGE, type LiveCheck } from "./liveFileCheck";

let shop: ShopOnDisk;
beforeAll(async () => {
  shop = await shopWithSales(40, 20);
}, 120_000);

/** Overwrites the root page of the invoices table with bytes that are no page at all. */
async function garbleInvoices(live: string): Promise<void> {
  const [{ rootpage }] = await rowsIn<{ rootpage: number }>(
    live,
    "SELECT rootpage FROM sqlite_master WHERE name = 'invoices'",
  );
  const [{ page_size: pageSize }] = await rowsIn<{ page_size: number }>(live, "PRAGMA page_size");
  const bytes = Buffer.alloc(pageSize, 0x5a);
  const file = openSync(live, "r+");
  writeSync(file, bytes, 0, pageSize, (rootpage - 1) * pageSize);
  closeSync(file);
}

async function startDamaged(): Promise<{ test: TestBackend; damaged: Promise<LiveCheck> }> {
  const dataDir = copyOfFolder(shop.dataDir);
  await garbleInvoices(join(dataDir, "dafrel.db"));
  let told!: (check: LiveCheck) => void;
  const damaged = new Promise<LiveCheck>((resolve) => (told = resolve));
  const test = await startTestBackend({
    driver: startHostDriver({ dataDir }),
    checkLiveFile: true,
    onDataDamaged: told,
  });
  return { test, damaged };
}

describe("a data file with a page of invoices overwritten", () => {
  it("is found by the start's check before any sale, and said on the first screen's check", async () => {
    const { test, damaged } = await startDamaged();
    const check = await damaged;
    expect(check).toMatchObject({ state: "damaged", words: LIVE_FILE_DAMAGED_MESSAGE });
    expect(check.detail).not.toBe("");
    // Before anyone signs in, the first screen can ask.
    expect(await test.call("dataFileCheck", {})).toEqual(check);
  });

  it.each([
    ["the invoice list", "listInvoices", {}],
    [
      "a sale",
      "completeSaleFast",
      salePayload("AFTER-DAMAGE", [{ name: "شاي", qty: 1, price: 5 }]),
    ],
  ])("answers %s with the damaged-file code and words", async (_what, action, payload) => {
    const { test } = await startDamaged();
    await signInOwner(test);
    expect(await test.invoke("db", { action, payload })).toEqual({
      ok: false,
      code: "DATA_FILE_DAMAGED",
      message: DAMAGED_FILE_MESSAGE,
    });
  });

  it("tells the backup panel and the support report, and a restore from the panel brings every sale back", async () => {
    const { test, damaged } = await startDamaged();
    await damaged;
    await signInOwner(test);
    expect(await test.invoke("backupNow", {})).toMatchObject({ code: "DATA_FILE_DAMAGED" });
    const status = await test.call("backupStatus", {});
    expect(status.data_damaged).toBe(LIVE_FILE_DAMAGED_MESSAGE);
    expect(status.error).toBe(DAMAGED_BACKUP_MESSAGE);
    const report = await test.call("support.report", {});
    expect(report.report.db.ok).toBe(false);
    expect(report.message.split("\n")).toContain(DAMAGED_FILE_LINE);

    const newest = status.backups[0];
    const restored = await test.call("restoreBackup", { path: newest.path });
    // The damaged file could not be copied: it stays set aside, never deleted.
    expect(restored.previous).toMatch(/dafrel\.db\.before-restore-/);
    expect(existsSync(restored.previous!)).toBe(true);
    await signInOwner(test);
    const [{ n }] = await test.query<{ n: number }>("SELECT COUNT(*) AS n FROM invoices");
    expect(n).toBe(shop.sales);
    expect(await test.invoke("db", { action: "listInvoices", payload: {} })).toMatchObject({
      ok: true,
    });
  });
});

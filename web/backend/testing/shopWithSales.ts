// A set-up shop with sales and snapshots left on disk, for starts on its folder in bad states.
import { salePayload } from "../../test/postingFixture";
import { startHostDriver } from "../../test/hostDriver";
import { createPlatform } from "../../boot/platform";
import type { StartFiles } from "../../boot/startRestore";
import type { HostDriver } from "../../test/hostDriver";
import { startSetUpBackend, type TestBackend } from "./backendHarness";
import { newFolder } from "./interruptedShop";

const HOUR = 3_600_000;

/** Posts `count` cash sales through the sales operation. */
export async function sell(test: TestBackend, count: number, prefix = "SALE"): Promise<void> {
  for (let i = 1; i <= count; i += 1) {
    await test.call("db", {
      action: "completeSaleFast",
      payload: salePayload(`${prefix}-${i}`, [{ product_id: null, name: "شاي", qty: 1, price: 5 }]),
    } as never);
  }
}

export interface ShopOnDisk {
  dataDir: string;
  sales: number;
  /** The snapshot paths, oldest first; the last holds every sale. */
  snapshots: string[];
}

/** A shop that sold `sales` times, with a snapshot after each `salesPerSnapshot`, closed cleanly. */
export async function shopWithSales(sales = 6, salesPerSnapshot = 2): Promise<ShopOnDisk> {
  const dataDir = newFolder();
  const test = await startSetUpBackend({}, { driver: startHostDriver({ dataDir }) });
  const snapshots: string[] = [];
  for (let sold = 0; sold < sales; sold += salesPerSnapshot) {
    await sell(test, salesPerSnapshot, `SALE-${sold}`);
    test.clock.now += HOUR;
    snapshots.push((await test.call("backupNow", {})).internal.path);
  }
  await test.backend.shutdown();
  await test.driver.close();
  return { dataDir, sales, snapshots };
}

/** The start screens' files over a host driver of the test. */
export async function startFilesOf(driver: HostDriver, now = Date.now): Promise<StartFiles> {
  const host = { invoke: driver.invoke, shell: () => Promise.reject("لا نوافذ في الاختبار") };
  return { host, platform: await createPlatform(host), now };
}

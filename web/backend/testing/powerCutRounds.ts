// Operations cut short by a power cut at chosen moments, each followed by a start of the program.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { vi } from "vitest";
import { salePayload } from "../../test/postingFixture";
import { armed, countedEvents, eventsToCut, powerCutEnv, type CutEvent } from "../../test/powerCut";
import { startHostDriver } from "../../test/hostDriver";
import { SCHEMA_VERSION } from "../../storage/migrate";
import type { OpResult } from "../envelope";
import { startSetUpBackend, type TestBackend } from "./backendHarness";
import {
  copyOfFolder,
  newFolder,
  signInOwner,
  startAndLook,
  startOn,
  writeDatabase,
  type LookOptions,
  type StartedShop,
} from "./interruptedShop";

export const OLD_USERS = ["سامر", "ليلى"];
export const RESTORED_USERS = ["سامر"];
export const STICK = "stick";

/** A shop on disk: three acknowledged sales, snapshots from before its cashier, odd files to restore. */
export interface CutShop {
  dataDir: string;
  sales: string[];
  /** Backups-folder names: a program snapshot, a copy of a live WAL-mode file, two refused files. */
  files: { snapshot: string; walCopy: string; oneTable: string; failingMigration: string };
}

export async function cutShopTemplate(): Promise<CutShop> {
  const dataDir = newFolder();
  mkdirSync(join(dataDir, STICK));
  const first = await startSetUpBackend({}, { driver: startHostDriver({ dataDir }) });
  const sales: string[] = [];
  for (const n of [1, 2, 3]) {
    const id = `INV-${1000 + n}-CUT`;
    await first.call("db", {
      action: "completeSaleFast",
      payload: salePayload(id, [{ product_id: null, name: "خدمة", qty: 1, price: 100 * n }]),
    });
    sales.push(id);
  }
  const { internal } = await first.call("backupNow", {});
  await first.driver.close();
  // The live file as the host left it, in WAL mode: a copy taken by hand is accepted for a restore.
  copyFileSync(join(dataDir, "dafrel.db"), join(dataDir, "backups", "dafrel-live-copy.db"));

  const second = await startOn(dataDir);
  await signInOwner(second);
  await second.call("auth.addCashier", { name: "ليلى", pin: "5678" });
  await second.driver.close();

  await writeDatabase(join(dataDir, "backups", "dafrel-one-table.db"), [
    "CREATE TABLE invoices (id TEXT PRIMARY KEY)",
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    `INSERT INTO schema_version VALUES (${SCHEMA_VERSION})`,
  ]);
  await writeDatabase(join(dataDir, "backups", "dafrel-failing-migration.db"), [
    "CREATE TABLE invoices (id TEXT PRIMARY KEY)",
    "CREATE TABLE recipes (id TEXT PRIMARY KEY)",
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version VALUES (5)",
  ]);
  return {
    dataDir,
    sales,
    files: {
      snapshot: internal.file,
      walCopy: "dafrel-live-copy.db",
      oneTable: "dafrel-one-table.db",
      failingMigration: "dafrel-failing-migration.db",
    },
  };
}

export interface CutScenario {
  /** The operation under test on a started shop with the owner signed in. */
  act(test: TestBackend, dataDir: string): Promise<OpResult>;
  /** What to read while the started shop runs (a snapshot's check, for one). */
  look?(round: Omit<CutRound, "started">): LookOptions;
}

export interface CutRound {
  cutAt: number | null;
  dataDir: string;
  answered: OpResult | null;
  started: StartedShop & { sales: string[] };
  events: CutEvent[];
}

/** One round: the operation with a cut before event `cutAt` (or, with null, after its answer). */
export async function cutRound(
  shop: CutShop,
  scenario: CutScenario,
  cutAt: number | null,
): Promise<CutRound> {
  const dataDir = copyOfFolder(shop.dataDir);
  writeFileSync(
    join(dataDir, "device-config.json"),
    JSON.stringify({ external_backup_dir: join(dataDir, STICK) }),
  );
  const { env, files } = powerCutEnv(dataDir, newFolder("dafrel-cut-"), cutAt);
  const test = await startOn(dataDir, { driver: { env } });
  await signInOwner(test);
  test.driver.signal("SIGUSR1");
  await armed(files);

  const result = await scenario.act(test, dataDir);
  const answered = test.driver.running() ? result : null;
  test.driver.signal("SIGUSR2");
  await test.driver.exited;
  await test.driver.close();

  const round = { cutAt, dataDir, answered, events: countedEvents(files) };
  let sales: string[] = [];
  const look = scenario.look?.(round) ?? {};
  const started = await startAndLook(dataDir, {
    alsoIn: [STICK],
    ...look,
    async more(started) {
      sales = (await started.query<{ id: string }>("SELECT id FROM invoices ORDER BY id")).map(
        (row) => row.id,
      );
      await look.more?.(started);
    },
  });
  return { ...round, started: { ...started, sales } };
}

/** The dry round (cut after the answer), then one round cut before each chosen event. */
export async function sweep(shop: CutShop, scenario: CutScenario): Promise<CutRound[]> {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  const whole = await cutRound(shop, scenario, null);
  const rounds = [whole];
  for (const cutAt of eventsToCut(whole.events)) rounds.push(await cutRound(shop, scenario, cutAt));
  return rounds;
}

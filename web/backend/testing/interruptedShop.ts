// Shops whose host process dies part way through an operation, and the start that follows.
import { copyFileSync, cpSync, existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll } from "vitest";
import { startHostDriver, type HostDriver, type HostDriverOptions } from "../../test/hostDriver";
import { OWNER_PIN, startSetUpBackend, startTestBackend, type TestBackend } from "./backendHarness";

const folders: string[] = [];
afterAll(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

export function newFolder(prefix = "dafrel-shop-"): string {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  folders.push(folder);
  return folder;
}

/** A copy of a data folder, to be started as the program would find it. */
export function copyOfFolder(template: string): string {
  const folder = newFolder();
  cpSync(template, folder, { recursive: true });
  return folder;
}

/** Writes a database file with SQL statements through a host of its own. */
export async function writeDatabase(path: string, statements: readonly string[]): Promise<void> {
  const driver = startHostDriver();
  try {
    await driver.invoke("db_open", { path });
    for (const sql of statements) await driver.invoke("db_run", { sql, params: [] });
    await driver.invoke("db_close");
  } finally {
    await driver.close();
  }
}

/** The rows a query answers on a database file, read from a copy so the file stays as it is. */
export async function rowsIn<T>(path: string, sql: string): Promise<T[]> {
  const copy = join(newFolder(), "look.db");
  copyFileSync(path, copy);
  const driver = startHostDriver();
  try {
    await driver.invoke("db_open", { path: copy });
    return (await driver.invoke("db_all", { sql, params: [] })) as T[];
  } finally {
    await driver.close();
  }
}

/**
 * A set-up shop left on disk: a snapshot taken when only the owner existed, then a cashier
 * added, so a restore visibly takes her away. Answers the data folder and the snapshot's path.
 */
export async function shopFolderWithSnapshot(): Promise<{ dataDir: string; snapshot: string }> {
  const dataDir = newFolder();
  const test = await startSetUpBackend({}, { driver: startHostDriver({ dataDir }) });
  const { internal } = await test.call("backupNow", {});
  test.clock.now += 3_600_000;
  await test.call("auth.addCashier", { name: "ليلى", pin: "5678" });
  await test.backend.shutdown();
  await test.driver.close();
  return { dataDir, snapshot: internal.path };
}

/** A backend on an existing data folder whose host calls can be watched or cut off. */
export async function startOn(
  dataDir: string,
  options: {
    driver?: HostDriverOptions;
    wrap?: (invoke: HostDriver["invoke"]) => HostDriver["invoke"];
  } = {},
): Promise<TestBackend> {
  const driver = startHostDriver({ ...options.driver, dataDir });
  const watched: HostDriver = options.wrap
    ? { ...driver, invoke: options.wrap(driver.invoke) }
    : driver;
  return startTestBackend({ driver: watched });
}

export interface StartedShop {
  users: string[];
  integrity: string;
  /** Names in the data and backups folders that only an interrupted copy leaves. */
  leftovers: string[];
}

export interface LookOptions {
  /** Folders beside the backups folder to search for leftovers too. */
  alsoIn?: readonly string[];
  /** Reads more with the started shop's host before it ends. */
  more?: (test: TestBackend) => Promise<void>;
}

/** Starts the program on the folder as a shop owner would after the cut, and reads what it finds. */
export async function startAndLook(
  dataDir: string,
  options: LookOptions = {},
): Promise<StartedShop> {
  const test = await startOn(dataDir);
  try {
    const status = await test.call("auth.status", {});
    const [{ integrity_check: integrity }] = await test.query<{ integrity_check: string }>(
      "PRAGMA integrity_check",
    );
    await options.more?.(test);
    const names = [];
    for (const folder of ["", "backups", ...(options.alsoIn ?? [])]) {
      if (existsSync(join(dataDir, folder)))
        names.push(...readdirSync(join(dataDir, folder)).map((name) => join(folder, name)));
    }
    return {
      users: status.users.map((user) => user.name).sort(),
      integrity,
      leftovers: names.filter((name) => /\.partial|\.restoring$|-journal$/.test(name)),
    };
  } finally {
    await test.driver.close();
  }
}

/** Signs the owner in on a started shop. */
export async function signInOwner(test: TestBackend): Promise<void> {
  const status = await test.call("auth.status", {});
  const owner = status.users.find((user) => user.role === "owner")!;
  await test.call("auth.login", { user_id: owner.id, pin: OWNER_PIN });
}

// Fresh database files for backend tests, each opened through the real host commands.
import { join } from "node:path";
import { createDbHandle } from "../storage/dbHandle";
import type { DbHandle } from "../storage/dbHandle.types";
import { migrate } from "../storage/migrate";
import type { HostDriver } from "./hostDriver";

let opened = 0;

/** Opens a new, empty database file in the driver's data folder (the host switches to it). */
export async function openEmptyDatabase(driver: HostDriver): Promise<DbHandle> {
  const path = join(driver.dataDir, `test-${process.pid}-${++opened}.db`);
  await driver.invoke("db_open", { path });
  return createDbHandle(driver.invoke);
}

/** Opens a new database file at the current schema, built by the real migrations. */
export async function openMigratedDatabase(driver: HostDriver): Promise<DbHandle> {
  const db = await openEmptyDatabase(driver);
  await migrate(db);
  return db;
}

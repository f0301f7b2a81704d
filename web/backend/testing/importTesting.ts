// Shared by the import tests: actions on a fresh database and a handle that fails on one statement.
import type { DbHandle } from "../../storage/dbHandle.types";
import { createDbHandle } from "../../storage/dbHandle";
import type { HostDriver } from "../../test/hostDriver";
import { runAction } from "../actions/runAction";
import type { LegacyExport } from "../import/legacyExport";

export const IMPORT_NOW = "2026-03-01T09:00:00.000Z";

export function actor(db: () => DbHandle) {
  return <T = unknown>(action: string, payload: unknown = {}) =>
    runAction(db(), action, payload, { user_id: "OWNER", now: () => IMPORT_NOW }) as Promise<T>;
}

/** A handle on the same database whose first statement containing `sql` fails as a full disk would. */
export function failingOn(driver: HostDriver, sql: string): DbHandle {
  let failed = false;
  return createDbHandle(<T>(cmd: string, args: Record<string, unknown> = {}) => {
    if (!failed && cmd === "db_run" && String(args.sql).includes(sql)) {
      failed = true;
      return Promise.reject("database or disk is full");
    }
    return driver.invoke<T>(cmd, args);
  });
}

export async function countRows(db: DbHandle, tables: readonly string[]) {
  const counts: Record<string, number> = {};
  for (const table of tables) {
    const [{ n }] = await db.all<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`);
    counts[table] = n;
  }
  return counts;
}

/** An export file of the earlier web version with the given parts. */
export function legacyFile(parts: Record<string, unknown> = {}): LegacyExport {
  return {
    format: "dafrel-legacy-export",
    version: 1,
    merchant: { id: "M-7", name: "بقالة السلام", business_type: "retail", merchant_id: "x" },
    exported_at: "2025-12-31T21:00:00.000Z",
    shop_settings: { phone: "011 555", exchange_rate: 15000, footer: "شكرًا" },
    products: [],
    clients: [],
    invoices: [],
    debt_txns: [],
    expenses: [],
    ...parts,
  } as LegacyExport;
}

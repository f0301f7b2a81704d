import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";
import { errorText } from "../errorText";

/** The first column of quick_check's first row; the error's message when the statement fails. */
export async function quickCheckText(db: DbHandle): Promise<string> {
  try {
    const rows = await db.all<Record<string, unknown>>("PRAGMA quick_check");
    const first = rows[0];
    if (!first) return "";
    const value = Object.values(first)[0];
    return value === null || value === undefined ? "" : String(value);
  } catch (error) {
    return errorText(error);
  }
}

export type RecordCounts = {
  products: number;
  invoices: number;
  invoices_today: number;
  clients: number;
  users: number;
};

export async function recordCounts(db: DbHandle, dayAgoIso: string): Promise<RecordCounts> {
  const row = await firstRow<RecordCounts>(
    db,
    `SELECT
       (SELECT COUNT(*) FROM products WHERE archived = 0) AS products,
       (SELECT COUNT(*) FROM invoices) AS invoices,
       (SELECT COUNT(*) FROM invoices WHERE created_at >= ?1) AS invoices_today,
       (SELECT COUNT(*) FROM clients) AS clients,
       (SELECT COUNT(*) FROM users WHERE active = 1) AS users`,
    [dayAgoIso],
  );
  if (!row) throw new Error("the record counts answered no row");
  return {
    products: Number(row.products),
    invoices: Number(row.invoices),
    invoices_today: Number(row.invoices_today),
    clients: Number(row.clients),
    users: Number(row.users),
  };
}

export type MainLinkFigures = {
  devices: number;
  queued: number;
  rejected: number;
  unreadable_devices?: number[];
};

/**
 * The paired-device rows the host's shop-network server skips, as it reads them: a row it would
 * look at (unrevoked, or a till) without a text role, a till without a text id, a tablet without
 * a text token hash. Such rows come only from a damaged or hand-made file.
 */
async function unreadableDevices(db: DbHandle): Promise<number[]> {
  const rows = await db.all<{ row_no: number }>(
    `SELECT rowid AS row_no FROM lan_devices
     WHERE (revoked_at IS NULL OR role = 'cashier')
       AND (typeof(role) <> 'text'
         OR CASE WHEN role = 'cashier' THEN typeof(id) ELSE typeof(token_hash) END <> 'text')
     ORDER BY rowid LIMIT 20`,
  );
  return rows.map((row) => Number(row.row_no));
}

/** The main till's view of its linked tills: unrevoked tills, their queues and recent refusals. */
export async function mainLinkFigures(db: DbHandle): Promise<MainLinkFigures> {
  const tills = await firstRow<{ devices: number; queued: number | null }>(
    db,
    "SELECT COUNT(*) AS devices, COALESCE(SUM(queued), 0) AS queued FROM lan_devices WHERE role = 'cashier' AND revoked_at IS NULL",
  );
  // The action stays a literal so the partial index on sync_reject rows serves the count.
  const rejects = await firstRow<{ rejected: number }>(
    db,
    "SELECT COUNT(*) AS rejected FROM (SELECT id FROM audit_log WHERE action = 'sync_reject' ORDER BY id DESC LIMIT 20)",
  );
  const unreadable = await unreadableDevices(db);
  return {
    devices: Number(tills?.devices ?? 0),
    queued: Number(tills?.queued ?? 0),
    rejected: Number(rejects?.rejected ?? 0),
    ...(unreadable.length === 0 ? {} : { unreadable_devices: unreadable }),
  };
}

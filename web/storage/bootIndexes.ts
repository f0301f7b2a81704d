// Indexes for the program's own reads on a large shop, beyond the schema's. Made at every boot
// with IF NOT EXISTS, outside the numbered migrations: the schema version stays as it is and a
// file from an older program opens unchanged.
import type { DbHandle } from "./dbHandle.types";

export const BOOT_INDEXES = [
  // The search finds debtors by name first, then their invoices.
  { table: "invoices", sql: "CREATE INDEX IF NOT EXISTS invoices_client ON invoices (client_id)" },
  // Lists in the order they were made, without sorting them on every reload.
  {
    table: "products",
    sql: "CREATE INDEX IF NOT EXISTS products_created ON products (created_at)",
  },
  { table: "clients", sql: "CREATE INDEX IF NOT EXISTS clients_created ON clients (created_at)" },
  {
    table: "debt_txns",
    sql: "CREATE INDEX IF NOT EXISTS debt_txns_created ON debt_txns (created_at)",
  },
  // The tills panel asks for the newest refused till sales every few seconds; without this the
  // whole audit log is read each time (a quarter second on two million rows).
  {
    table: "audit_log",
    sql: "CREATE INDEX IF NOT EXISTS audit_log_sync_rejects ON audit_log (id) WHERE action = 'sync_reject'",
  },
  // The same panel's few notes of till sales sent again after a restore.
  {
    table: "audit_log",
    sql: "CREATE INDEX IF NOT EXISTS audit_log_sync_resends ON audit_log (id) WHERE action = 'sync_resend'",
  },
  // And its notes of cashiers the main till came to know from their tills' sales.
  {
    table: "audit_log",
    sql: "CREATE INDEX IF NOT EXISTS audit_log_sync_users ON audit_log (id) WHERE action = 'sync_user'",
  },
  // The books read a period's invoices from the old program without reading all its sales; the
  // validity test first, so no sale can fail on the index.
  {
    table: "invoices",
    sql: "CREATE INDEX IF NOT EXISTS invoices_imported ON invoices (created_at) WHERE json_valid(extra_json) AND json_type(extra_json, '$.imported') = 'true'",
  },
  // The books replay an invoice's returns and voids from its own audit rows.
  {
    table: "audit_log",
    sql: "CREATE INDEX IF NOT EXISTS audit_log_entity ON audit_log (entity_id)",
  },
];

/** Adds the boot indexes whose tables exist; a file that lacks one is for the schema check to refuse. */
export async function addBootIndexes(db: DbHandle): Promise<void> {
  const tables = new Set(
    (await db.all<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table'")).map(
      (row) => row.name,
    ),
  );
  for (const index of BOOT_INDEXES) {
    if (tables.has(index.table)) await db.run(index.sql);
  }
}

import { beforeEach, describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { recordCalls } from "../test/recordCalls";
import { openEmptyDatabase } from "../test/testDatabase";
import { createDbHandle } from "./dbHandle";
import type { DbHandle } from "./dbHandle.types";
import { MIGRATIONS, migrate } from "./migrate";
import { splitSqlScript } from "./splitSqlScript";

const driver = useHostDriver();

// The schema is a file format: backups and linked tills read these columns in this order.
const COLUMNS: Record<string, string> = {
  schema_version: "version",
  products:
    "id code name category unit price_minor cost_minor qty_milli min_qty_milli track_stock created_at extra_json archived",
  clients: "id name phone created_at extra_json archived",
  counters: "name value",
  invoices:
    "id number status payment client_id sub_total_minor discount_minor vat_rate_pct vat_minor rounding_step_minor " +
    "rounding_minor total_minor profit_minor notes created_by created_at voided_at voided_by void_reason extra_json",
  invoice_lines:
    "id invoice_id position product_id name modifiers_json qty_milli returned_qty_milli unit_price_minor " +
    "unit_cost_minor code unit",
  stock_movements: "id product_id delta_milli reason invoice_id line_id created_by created_at",
  debt_txns: "id client_id type amount_minor invoice_id note created_by created_at due_date",
  audit_log: "id action entity entity_id user_id detail_json created_at",
  expenses: "id title amount_minor category extra_json created_by created_at voided_at",
  settings: "key value_json",
  users: "id name role pin_salt pin_hash active created_at",
  held_carts: "id label cart_json created_by created_at",
  recipes: "product_id yield_milli target_markup_pct updated_by updated_at",
  recipe_lines: "product_id position ingredient_id qty_milli",
  drawer_counts:
    "id holder_id since until float_minor cash_in_minor cash_out_minor expected_minor counted_minor " +
    "float_left_minor note created_by created_at device_no",
  kitchen_tickets:
    "order_key invoice_id order_no order_type items_json status amended created_at updated_at table_no round",
  table_orders:
    "id table_no status order_no items_json rounds version device_id invoice_id created_at updated_at",
  table_order_requests: "request_id order_id round created_at",
  lan_devices:
    "id name role token_hash created_at last_seen_at revoked_at device_no secret queued app_version",
  sync_outbox: "seq id action payload_json user_id created_at status error sent_at",
  accounts: "code name parent created_by created_at archived",
  journal_entries: "id date memo reverses created_by created_at",
  journal_lines: "id entry_id account debit_minor credit_minor",
  purchases:
    "id number supplier_id status total_minor paid_minor note created_by created_at voided_at voided_by void_reason",
  purchase_lines: "id purchase_id position product_id name qty_milli unit_cost_minor expiry_date",
  supplier_txns:
    "id supplier_id type amount_minor purchase_id damage_id note created_by created_at",
  damages:
    "id number supplier_id status reason compensated total_minor note created_by created_at voided_at voided_by void_reason",
  damage_lines: "id damage_id position product_id name qty_milli unit_cost_minor",
  offers: "id kind name rule_json starts_at ends_at stopped_at replaces created_by created_at",
};

const INDEXES =
  "audit_log_created damage_lines_damage damages_supplier debt_txns_client invoice_lines_invoice invoices_created " +
  "journal_lines_entry kitchen_tickets_open offers_starts products_code purchase_lines_product purchase_lines_purchase " +
  "purchases_supplier recipe_lines_ingredient stock_movements_product supplier_txns_supplier sync_outbox_status " +
  "table_orders_one_open";

const TRIGGERS =
  "audit_log_append_only_d audit_log_append_only_u damage_lines_no_delete damage_lines_no_update damages_no_delete " +
  "damages_only_void debt_txns_append_only_d debt_txns_append_only_u drawer_counts_append_only_d " +
  "drawer_counts_append_only_u invoice_lines_no_delete invoices_no_delete invoices_void_is_final " +
  "journal_entries_no_delete journal_entries_no_update journal_lines_no_delete journal_lines_no_update " +
  "offers_no_delete offers_only_stop purchase_lines_no_delete purchase_lines_no_update purchases_no_delete " +
  "purchases_only_void stock_movements_append_only_d stock_movements_append_only_u supplier_txns_append_only_d " +
  "supplier_txns_append_only_u";

let db: DbHandle;
let recorder: ReturnType<typeof recordCalls>;

beforeEach(async () => {
  await openEmptyDatabase(driver);
  recorder = recordCalls(driver.invoke);
  db = createDbHandle(recorder.invoke);
});

async function objectNames(type: string): Promise<string[]> {
  const rows = await db.all<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
    [type],
  );
  return rows.map((row) => row.name);
}

async function columnsOf(table: string): Promise<string> {
  const rows = await db.all<{ name: string }>(
    "SELECT name FROM pragma_table_info(?) ORDER BY cid",
    [table],
  );
  return rows.map((row) => row.name).join(" ");
}

async function version(): Promise<number> {
  return (await db.all<{ version: number }>("SELECT version FROM schema_version"))[0].version;
}

/** A database as an older program left it: the first `count` scripts applied, outside `migrate`. */
async function buildAtVersion(count: number): Promise<void> {
  for (const script of MIGRATIONS.slice(0, count)) {
    for (const statement of splitSqlScript(script)) await db.run(statement);
  }
  await db.run("CREATE TABLE schema_version (version INTEGER NOT NULL)");
  await db.run("INSERT INTO schema_version (version) VALUES (?)", [count]);
  recorder.calls.length = 0;
}

const beginCount = () => recorder.statements().filter((sql) => sql === "BEGIN IMMEDIATE").length;

describe("migrate", () => {
  it("builds an empty database up to version 14 in fourteen transactions", async () => {
    await migrate(db);
    expect(await version()).toBe(14);
    expect(beginCount()).toBe(14);
    expect(recorder.statements().filter((sql) => sql === "COMMIT")).toHaveLength(14);

    const tables = await objectNames("table");
    expect(tables).toEqual(Object.keys(COLUMNS).sort());
    expect(await objectNames("index")).toEqual(INDEXES.split(" "));
    expect(await objectNames("trigger")).toEqual(TRIGGERS.split(" "));
    for (const table of tables)
      expect(`${table}: ${await columnsOf(table)}`).toBe(`${table}: ${COLUMNS[table]}`);
  });

  it("runs nothing more on a database already at 14, and leaves a newer file alone", async () => {
    await migrate(db);
    recorder.calls.length = 0;
    await migrate(db);
    expect(beginCount()).toBe(0);

    await openEmptyDatabase(driver);
    await db.run("CREATE TABLE schema_version (version INTEGER NOT NULL)");
    await db.run("INSERT INTO schema_version (version) VALUES (20)");
    await migrate(db);
    expect(await version()).toBe(20);
    expect(await objectNames("table")).toEqual(["schema_version"]);
  });

  it("refuses a schema version it cannot read instead of skipping the scripts", async () => {
    await db.run("CREATE TABLE schema_version (version INTEGER NOT NULL)");
    await db.run("INSERT INTO schema_version (version) VALUES ('abc')");
    await expect(migrate(db)).rejects.toBe('unreadable schema version: "abc"');
  });

  it("brings a version-11 database with rows to 14, keeping its ids and continuing above them", async () => {
    await buildAtVersion(11);
    await db.run(
      "INSERT INTO products (id, name, created_at) VALUES ('P1', 'شاي', '2024-01-01T00:00:00.000Z')",
    );
    const movements = [
      [3, "P1", 5000, "opening", null, null, "u1", "2024-01-01T00:00:00.000Z"],
      [7, "P1", -1000, "sale", "INV-0001-A1B", "L1", "u1", "2024-01-02T00:00:00.000Z"],
      [12, "P1", 250, "adjustment", null, null, "u2", "2024-01-03T00:00:00.000Z"],
    ];
    for (const row of movements) {
      await db.run(
        "INSERT INTO stock_movements (id, product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        row,
      );
    }
    await db.run(
      "INSERT INTO lan_devices (id, name, role, token_hash, created_at, device_no, secret) VALUES ('D1', 'الصندوق 2', 'cashier', 'ab12', '2024-01-01T00:00:00.000Z', 2, 's')",
    );
    await db.run(
      "INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor, expected_minor, counted_minor, float_left_minor, created_by, created_at, device_no) VALUES ('u1', 'a', 'b', 0, 0, 0, 0, 100, 50, 'u1', 'c', 3)",
    );
    recorder.calls.length = 0;

    await migrate(db);

    expect(await version()).toBe(14);
    expect(beginCount()).toBe(3);
    const kept = await db.all(
      "SELECT id, product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at FROM stock_movements ORDER BY id",
    );
    expect(kept.map((row) => Object.values(row).length)).toEqual([8, 8, 8]);
    expect(kept).toEqual(
      movements.map(
        ([id, product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at]) => ({
          id,
          product_id,
          delta_milli,
          reason,
          invoice_id,
          line_id,
          created_by,
          created_at,
        }),
      ),
    );
    await db.run(
      "INSERT INTO stock_movements (product_id, delta_milli, reason, created_by, created_at) VALUES ('P1', -500, 'damage', 'u1', 'd')",
    );
    expect(await db.all("SELECT max(id) AS id FROM stock_movements")).toEqual([{ id: 13 }]);
    expect(await db.all("SELECT id, device_no, queued FROM lan_devices")).toEqual([
      { id: "D1", device_no: 2, queued: 0 },
    ]);
    expect(await db.all("SELECT device_no FROM drawer_counts")).toEqual([{ device_no: 3 }]);
    expect(await objectNames("index")).toContain("stock_movements_product");
    await expect(db.run("DELETE FROM stock_movements")).rejects.toBe(
      "stock movements are append-only",
    );
  });

  it("rebuilds supplier accounts of a version-13 database with their ids and an empty damage column", async () => {
    await buildAtVersion(13);
    await db.run("INSERT INTO clients (id, name, created_at) VALUES ('S1', 'مورد', 'a')");
    await db.run(
      "INSERT INTO purchases (id, number, supplier_id, total_minor, created_by, created_at) VALUES ('PU1', 1, 'S1', 9000, 'u1', 'a')",
    );
    await db.run(
      "INSERT INTO supplier_txns (id, supplier_id, type, amount_minor, purchase_id, note, created_by, created_at) VALUES (4, 'S1', 'purchase', 9000, 'PU1', 'n', 'u1', 'a'), (9, 'S1', 'payment', -4000, NULL, NULL, 'u1', 'b')",
    );
    await db.run(
      "INSERT INTO purchase_lines (id, purchase_id, position, product_id, name, qty_milli, unit_cost_minor, expiry_date) VALUES ('PU1-1', 'PU1', 1, NULL, 'x', 1000, 9000, '2025-06-01')",
    );

    await migrate(db);

    expect(await db.all("SELECT * FROM supplier_txns ORDER BY id")).toEqual([
      {
        id: 4,
        supplier_id: "S1",
        type: "purchase",
        amount_minor: 9000,
        purchase_id: "PU1",
        damage_id: null,
        note: "n",
        created_by: "u1",
        created_at: "a",
      },
      {
        id: 9,
        supplier_id: "S1",
        type: "payment",
        amount_minor: -4000,
        purchase_id: null,
        damage_id: null,
        note: null,
        created_by: "u1",
        created_at: "b",
      },
    ]);
    await db.run(
      "INSERT INTO supplier_txns (supplier_id, type, amount_minor, created_by, created_at) VALUES ('S1', 'damage', -100, 'u1', 'c')",
    );
    expect(await db.all("SELECT max(id) AS id FROM supplier_txns")).toEqual([{ id: 10 }]);
    expect(await db.all("SELECT expiry_date FROM purchase_lines")).toEqual([
      { expiry_date: "2025-06-01" },
    ]);
  });

  it.each([
    { k: 1, blocker: "debt_txns", undone: "products" },
    { k: 9, blocker: "lan_devices", undone: "table_orders" },
    { k: 12, blocker: "supplier_txns", undone: "purchases" },
    { k: 14, blocker: "offers", undone: "damages" },
  ])(
    "a failure in script $k leaves the version before it, with none of that script's work",
    async ({ k, blocker, undone }) => {
      await db.run(`CREATE TABLE ${blocker} (x INTEGER)`);

      await expect(migrate(db)).rejects.toBe(`table ${blocker} already exists`);
      expect(await version()).toBe(k - 1);
      const tables = await objectNames("table");
      expect(tables).not.toContain(undone);
      expect(tables.filter((name) => name.endsWith("_new"))).toEqual([]);
      expect(recorder.statements().filter((sql) => sql === "ROLLBACK")).toHaveLength(1);

      // The next run continues from there once the obstacle is gone.
      await db.run(`DROP TABLE ${blocker}`);
      await migrate(db);
      expect(await version()).toBe(14);
    },
  );

  it.each([
    {
      from: 11,
      table: "stock_movements",
      orphan:
        "INSERT INTO stock_movements (product_id, delta_milli, reason, created_by, created_at) VALUES ('gone', 1, 'opening', 'u', 'a')",
    },
    {
      from: 13,
      table: "supplier_txns",
      orphan:
        "INSERT INTO supplier_txns (supplier_id, type, amount_minor, created_by, created_at) VALUES ('gone', 'opening', 1, 'u', 'a')",
    },
  ])(
    "names $table when its rebuild meets rows pointing at missing records",
    async ({ from, table, orphan }) => {
      await buildAtVersion(from);
      await db.run("PRAGMA foreign_keys = OFF");
      await db.run(orphan);
      await db.run("PRAGMA foreign_keys = ON");

      await expect(migrate(db)).rejects.toBe(`FOREIGN KEY constraint failed (rebuilding ${table})`);
      expect(await version()).toBe(from);
      expect(await db.all(`SELECT count(*) AS n FROM ${table}`)).toEqual([{ n: 1 }]);
    },
  );
});

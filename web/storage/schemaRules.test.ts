import { beforeAll, describe, expect, it } from "vitest";
import { useHostDriver } from "../test/hostDriver";
import { openMigratedDatabase } from "../test/testDatabase";
import type { DbHandle } from "./dbHandle.types";

const driver = useHostDriver();
let db: DbHandle;

// Rows in every state the rules care about: posted and void invoices, purchases and damages,
// open and stopped offers, one open table order.
const SEED = [
  "INSERT INTO products (id, name, created_at) VALUES ('P1', 'قهوة', 't')",
  "INSERT INTO clients (id, name, created_at) VALUES ('C1', 'زبون', 't')",
  `INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, vat_rate_pct, vat_minor,
     rounding_step_minor, rounding_minor, total_minor, profit_minor, created_by, created_at)
   VALUES ('INV-1', 1, 'posted', 'cash', 100, 0, 0, 0, 0, 0, 100, 10, 'u', 't'),
          ('INV-2', 2, 'void', 'cash', 100, 0, 0, 0, 0, 0, 100, 10, 'u', 't'),
          ('INV-3', 3, 'posted', 'cash', 100, 0, 0, 0, 0, 0, 100, 10, 'u', 't')`,
  `INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, qty_milli, unit_price_minor)
   VALUES ('L1', 'INV-1', 0, 'P1', 'قهوة', 2000, 50)`,
  "INSERT INTO stock_movements (product_id, delta_milli, reason, created_by, created_at) VALUES ('P1', -2000, 'sale', 'u', 't')",
  "INSERT INTO debt_txns (client_id, type, amount_minor, created_by, created_at) VALUES ('C1', 'debt', 100, 'u', 't')",
  "INSERT INTO audit_log (action, entity, entity_id, user_id, created_at) VALUES ('sale', 'invoice', 'INV-1', 'u', 't')",
  `INSERT INTO drawer_counts (holder_id, since, until, float_minor, cash_in_minor, cash_out_minor, expected_minor,
     counted_minor, float_left_minor, created_by, created_at) VALUES ('u', 'a', 'b', 0, 0, 0, 0, 100, 50, 'u', 't')`,
  "INSERT INTO journal_entries (date, memo, created_by, created_at) VALUES ('t', 'قيد', 'u', 't')",
  "INSERT INTO journal_lines (entry_id, account, debit_minor) VALUES (1, '1100', 100)",
  `INSERT INTO purchases (id, number, supplier_id, status, total_minor, created_by, created_at)
   VALUES ('PU1', 1, 'C1', 'posted', 500, 'u', 't'), ('PU2', 2, 'C1', 'void', 500, 'u', 't'),
          ('PU3', 3, 'C1', 'posted', 500, 'u', 't')`,
  "INSERT INTO purchase_lines (id, purchase_id, position, name, qty_milli, unit_cost_minor) VALUES ('PU1-1', 'PU1', 1, 'x', 1000, 500)",
  "INSERT INTO supplier_txns (supplier_id, type, amount_minor, purchase_id, created_by, created_at) VALUES ('C1', 'purchase', 500, 'PU1', 'u', 't')",
  `INSERT INTO damages (id, number, supplier_id, status, reason, compensated, total_minor, created_by, created_at)
   VALUES ('DM1', 1, 'C1', 'posted', 'expired', 1, 300, 'u', 't'), ('DM2', 2, 'C1', 'void', 'expired', 1, 300, 'u', 't'),
          ('DM3', 3, 'C1', 'posted', 'damaged', 0, 300, 'u', 't')`,
  "INSERT INTO damage_lines (id, damage_id, position, name, qty_milli, unit_cost_minor) VALUES ('DM1-1', 'DM1', 1, 'x', 1000, 300)",
  `INSERT INTO offers (id, kind, name, rule_json, starts_at, stopped_at, created_by, created_at)
   VALUES ('O1', 'price', 'عرض', '{}', 's', NULL, 'u', 't'), ('O2', 'price', 'عرض', '{}', 's', 'x', 'u', 't'),
          ('O3', 'price', 'عرض', '{}', 's', NULL, 'u', 't')`,
  `INSERT INTO table_orders (id, table_no, status, items_json, created_at, updated_at)
   VALUES ('T1', 4, 'open', '[]', 't', 't'), ('T2', 4, 'paid', '[]', 't', 't')`,
  "INSERT INTO lan_devices (id, name, role, token_hash, created_at, revoked_at) VALUES ('D1', 'نادل', 'waiter', 'h1', 't', 'r')",
];

beforeAll(async () => {
  db = await openMigratedDatabase(driver);
  for (const statement of SEED) await db.run(statement);
});

describe("what the schema forbids", () => {
  it.each([
    [
      "deleting an invoice",
      "DELETE FROM invoices WHERE id = 'INV-1'",
      "invoices are never deleted; void them",
    ],
    [
      "changing a void invoice, even to the same value",
      "UPDATE invoices SET notes = notes WHERE id = 'INV-2'",
      "void invoice is final",
    ],
    [
      "deleting an invoice line",
      "DELETE FROM invoice_lines WHERE id = 'L1'",
      "invoice lines are never deleted",
    ],
    [
      "returning more than was sold",
      "UPDATE invoice_lines SET returned_qty_milli = 2001 WHERE id = 'L1'",
      "CHECK constraint failed: returned_qty_milli >= 0 AND returned_qty_milli <= qty_milli",
    ],
    [
      "updating a stock movement",
      "UPDATE stock_movements SET delta_milli = 0",
      "stock movements are append-only",
    ],
    ["deleting a stock movement", "DELETE FROM stock_movements", "stock movements are append-only"],
    [
      "a stock movement with an unknown reason",
      "INSERT INTO stock_movements (product_id, delta_milli, reason, created_by, created_at) VALUES ('P1', 1, 'gift', 'u', 't')",
      "CHECK constraint failed: reason IN ('opening', 'sale', 'void', 'return', 'adjustment', 'purchase', 'purchase_void', 'damage', 'damage_void')",
    ],
    [
      "updating a debt transaction",
      "UPDATE debt_txns SET amount_minor = 0",
      "debt transactions are append-only",
    ],
    ["deleting a debt transaction", "DELETE FROM debt_txns", "debt transactions are append-only"],
    ["updating the audit log", "UPDATE audit_log SET action = 'x'", "audit log is append-only"],
    ["deleting from the audit log", "DELETE FROM audit_log", "audit log is append-only"],
    [
      "updating a drawer count",
      "UPDATE drawer_counts SET note = 'x'",
      "drawer counts are append-only",
    ],
    ["deleting a drawer count", "DELETE FROM drawer_counts", "drawer counts are append-only"],
    [
      "updating a journal entry",
      "UPDATE journal_entries SET memo = 'x'",
      "journal entries are final: reverse them",
    ],
    [
      "deleting a journal entry",
      "DELETE FROM journal_entries",
      "journal entries are final: reverse them",
    ],
    [
      "updating a journal line",
      "UPDATE journal_lines SET account = '1200'",
      "journal entries are final: reverse them",
    ],
    [
      "deleting a journal line",
      "DELETE FROM journal_lines",
      "journal entries are final: reverse them",
    ],
    [
      "a journal line with both debit and credit",
      "INSERT INTO journal_lines (entry_id, account, debit_minor, credit_minor) VALUES (1, 'a', 5, 5)",
      "CHECK constraint failed: (debit_minor > 0) <> (credit_minor > 0)",
    ],
    [
      "deleting a purchase",
      "DELETE FROM purchases WHERE id = 'PU1'",
      "purchases are never deleted; void them",
    ],
    [
      "changing a void purchase's note",
      "UPDATE purchases SET note = 'x' WHERE id = 'PU2'",
      "purchases are final: void them",
    ],
    [
      "changing what was paid on a posted purchase",
      "UPDATE purchases SET paid_minor = 100 WHERE id = 'PU1'",
      "purchases are final: void them",
    ],
    [
      "voiding a purchase with a new total",
      "UPDATE purchases SET status = 'void', total_minor = 1 WHERE id = 'PU1'",
      "purchases are final: void them",
    ],
    [
      "updating a purchase line",
      "UPDATE purchase_lines SET name = 'y'",
      "purchase lines are final",
    ],
    ["deleting a purchase line", "DELETE FROM purchase_lines", "purchase lines are final"],
    [
      "updating a supplier transaction",
      "UPDATE supplier_txns SET note = 'x'",
      "supplier transactions are append-only",
    ],
    [
      "deleting a supplier transaction",
      "DELETE FROM supplier_txns",
      "supplier transactions are append-only",
    ],
    [
      "deleting a damage record",
      "DELETE FROM damages WHERE id = 'DM1'",
      "damages are never deleted; void them",
    ],
    [
      "changing a void damage record",
      "UPDATE damages SET note = 'x' WHERE id = 'DM2'",
      "damages are final: void them",
    ],
    [
      "voiding a damage record with another reason",
      "UPDATE damages SET status = 'void', reason = 'other' WHERE id = 'DM1'",
      "damages are final: void them",
    ],
    ["updating a damage line", "UPDATE damage_lines SET name = 'y'", "damage lines are final"],
    ["deleting a damage line", "DELETE FROM damage_lines", "damage lines are final"],
    [
      "deleting an offer",
      "DELETE FROM offers WHERE id = 'O1'",
      "offers are never deleted; stop them",
    ],
    [
      "stopping a stopped offer again",
      "UPDATE offers SET stopped_at = 'y' WHERE id = 'O2'",
      "offers are final: stop them and add a new one",
    ],
    [
      "editing an open offer without stopping it",
      "UPDATE offers SET name = 'جديد' WHERE id = 'O1'",
      "offers are final: stop them and add a new one",
    ],
    [
      "stopping an offer while giving it an end",
      "UPDATE offers SET stopped_at = 'y', ends_at = 'z' WHERE id = 'O1'",
      "offers are final: stop them and add a new one",
    ],
    [
      "a second open order for a table",
      "INSERT INTO table_orders (id, table_no, status, items_json, created_at, updated_at) VALUES ('T3', 4, 'open', '[]', 't', 't')",
      "UNIQUE constraint failed: table_orders.table_no",
    ],
    [
      "a device token used before, even by a revoked device",
      "INSERT INTO lan_devices (id, name, role, token_hash, created_at) VALUES ('D2', 'مطبخ', 'kitchen', 'h1', 't')",
      "UNIQUE constraint failed: lan_devices.token_hash",
    ],
    [
      "a line of an unknown product",
      "INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, qty_milli, unit_price_minor) VALUES ('L9', 'INV-1', 1, 'nope', 'x', 1, 1)",
      "FOREIGN KEY constraint failed",
    ],
  ])("refuses %s", async (_case, sql, text) => {
    await expect(db.run(sql)).rejects.toBe(text);
  });
});

describe("what the schema allows", () => {
  it.each([
    [
      "voiding a posted invoice",
      "UPDATE invoices SET status = 'void', voided_at = 'v', voided_by = 'u', void_reason = 'r' WHERE id = 'INV-3'",
    ],
    [
      "returning part of a line",
      "UPDATE invoice_lines SET returned_qty_milli = 1000 WHERE id = 'L1'",
    ],
    [
      "voiding a posted purchase with its note",
      "UPDATE purchases SET status = 'void', voided_at = 'v', note = 'n' WHERE id = 'PU3'",
    ],
    [
      "voiding a posted damage record",
      "UPDATE damages SET status = 'void', voided_at = 'v' WHERE id = 'DM3'",
    ],
    ["stopping an open offer", "UPDATE offers SET stopped_at = 'v' WHERE id = 'O3'"],
    [
      "closed orders beside the open one of the same table",
      "INSERT INTO table_orders (id, table_no, status, items_json, created_at, updated_at) VALUES ('T4', 4, 'cancelled', '[]', 't', 't')",
    ],
    [
      "a stock movement of a damage void",
      "INSERT INTO stock_movements (product_id, delta_milli, reason, created_by, created_at) VALUES ('P1', 1, 'damage_void', 'u', 't')",
    ],
  ])("accepts %s", async (_case, sql) => {
    await expect(db.run(sql)).resolves.toBeNull();
  });
});

// The database file's format: the schema the program's migrations leave in a new data folder,
// column by column, with its checks, indexes and triggers. Backups, restores and linked tills
// read this file, so any change to it shows here first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>

#include "program_run.hh"
#include "sqlite_handles.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;

struct ColumnShape {
    std::string name;
    std::string type;
    bool not_null;
    std::string default_value;  // as SQLite keeps it; empty for none
    // Composite keys number their columns: `recipe_lines` has product_id at 1 and position at 2.
    int primary_key;            // position in the key, 0 outside it
    std::string references;     // "table.column"; empty for none
    // True only for a single-column UNIQUE constraint written in the table. A unique index made by
    // CREATE UNIQUE INDEX, such as `table_orders_one_open`, shows up in the index list and not
    // here.
    bool unique;
    bool operator==(const ColumnShape&) const = default;
};

// Has no `==`; the table test compares columns, checks and autoincrement one by one.
struct TableShape {
    std::string name;
    std::vector<ColumnShape> columns;
    std::vector<std::string> checks;  // expressions, compared without blanks or letter case
    // True when the word AUTOINCREMENT appears anywhere in the table's CREATE text, in any case.
    bool autoincrement;
};

struct IndexShape {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    bool unique;
    // Text after " WHERE " in the CREATE INDEX statement, empty for a full index; the tests
    // compare it squeezed.
    std::string where;
    bool operator==(const IndexShape&) const = default;
};

struct TriggerShape {
    std::string name;
    std::string table;
    // Reading a trigger yields "UPDATE" or "DELETE", with " (not per row)" appended when FOR EACH
    // ROW is missing; an AFTER or INSERT trigger yields an empty event, so both kinds fail the
    // comparison.
    std::string event;  // every trigger runs BEFORE it, FOR EACH ROW
    std::string when;   // empty: always
    // The text between the quotes of RAISE(ABORT, '...').
    std::string message;
    bool operator==(const TriggerShape&) const = default;
};

// Gives gtest readable failures: a price column prints as "price_minor INTEGER NOT NULL DEFAULT
// 0".
std::ostream& operator<<(std::ostream& os, const ColumnShape& c) {
    return os << c.name << " " << c.type << (c.not_null ? " NOT NULL" : "")
              << (c.default_value.empty() ? "" : " DEFAULT " + c.default_value)
              << (c.primary_key ? " PK" + std::to_string(c.primary_key) : "")
              << (c.references.empty() ? "" : " FK " + c.references) << (c.unique ? " UNIQUE" : "");
}
// The WHERE is printed even for a full index, with nothing after it.
std::ostream& operator<<(std::ostream& os, const IndexShape& i) {
    os << i.name << " ON " << i.table << "(";
    for (const auto& c : i.columns) os << c << " ";
    return os << ")" << (i.unique ? " UNIQUE" : "") << " WHERE " << i.where;
}
std::ostream& operator<<(std::ostream& os, const TriggerShape& t) {
    return os << t.name << " BEFORE " << t.event << " ON " << t.table << " WHEN " << t.when
              << " RAISE " << t.message;
}

// Columns are listed in cid order, as `columns()` returns them. Defaults are written as SQLite
// stores them, with text defaults keeping their quotes, as in "'{}'".
const std::vector<TableShape> expected_tables = {
    {"schema_version",
     {
         {"version", "INTEGER", true, "", 0, "", false},
     },
     {},
     false},
    {"products",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"code", "TEXT", false, "", 0, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"category", "TEXT", false, "", 0, "", false},
         {"unit", "TEXT", false, "", 0, "", false},
         {"price_minor", "INTEGER", true, "0", 0, "", false},
         {"cost_minor", "INTEGER", true, "0", 0, "", false},
         {"qty_milli", "INTEGER", true, "0", 0, "", false},
         {"min_qty_milli", "INTEGER", true, "0", 0, "", false},
         {"track_stock", "INTEGER", true, "1", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"extra_json", "TEXT", true, "'{}'", 0, "", false},
         {"archived", "INTEGER", true, "0", 0, "", false},
     },
     {},
     false},
    {"clients",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"phone", "TEXT", false, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"extra_json", "TEXT", true, "'{}'", 0, "", false},
         {"archived", "INTEGER", true, "0", 0, "", false},
     },
     {},
     false},
    {"counters",
     {
         {"name", "TEXT", false, "", 1, "", false},
         {"value", "INTEGER", true, "", 0, "", false},
     },
     {},
     false},
    {"invoices",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"number", "INTEGER", true, "", 0, "", true},
         {"status", "TEXT", true, "", 0, "", false},
         {"payment", "TEXT", true, "", 0, "", false},
         {"client_id", "TEXT", false, "", 0, "clients.id", false},
         {"sub_total_minor", "INTEGER", true, "", 0, "", false},
         {"discount_minor", "INTEGER", true, "", 0, "", false},
         {"vat_rate_pct", "REAL", true, "", 0, "", false},
         {"vat_minor", "INTEGER", true, "", 0, "", false},
         {"rounding_step_minor", "INTEGER", true, "", 0, "", false},
         {"rounding_minor", "INTEGER", true, "", 0, "", false},
         {"total_minor", "INTEGER", true, "", 0, "", false},
         {"profit_minor", "INTEGER", true, "", 0, "", false},
         {"notes", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"voided_at", "TEXT", false, "", 0, "", false},
         {"voided_by", "TEXT", false, "", 0, "", false},
         {"void_reason", "TEXT", false, "", 0, "", false},
         {"extra_json", "TEXT", true, "'{}'", 0, "", false},
     },
     {"status IN ('posted', 'void')", "payment IN ('cash', 'card', 'wallet', 'debt')"},
     false},
    {"invoice_lines",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"invoice_id", "TEXT", true, "", 0, "invoices.id", false},
         {"position", "INTEGER", true, "", 0, "", false},
         {"product_id", "TEXT", false, "", 0, "products.id", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"modifiers_json", "TEXT", true, "'[]'", 0, "", false},
         {"qty_milli", "INTEGER", true, "", 0, "", false},
         {"returned_qty_milli", "INTEGER", true, "0", 0, "", false},
         {"unit_price_minor", "INTEGER", true, "", 0, "", false},
         {"unit_cost_minor", "INTEGER", true, "0", 0, "", false},
         {"code", "TEXT", false, "", 0, "", false},
         {"unit", "TEXT", false, "", 0, "", false},
     },
     {"qty_milli > 0", "unit_price_minor >= 0",
      "returned_qty_milli >= 0 AND returned_qty_milli <= qty_milli"},
     false},
    {"stock_movements",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"product_id", "TEXT", true, "", 0, "products.id", false},
         {"delta_milli", "INTEGER", true, "", 0, "", false},
         {"reason", "TEXT", true, "", 0, "", false},
         {"invoice_id", "TEXT", false, "", 0, "", false},
         {"line_id", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {"reason IN ('opening', 'sale', 'void', 'return', 'adjustment', 'purchase', 'purchase_void', "
      "'damage', 'damage_void')"},
     true},
    {"debt_txns",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"client_id", "TEXT", true, "", 0, "clients.id", false},
         {"type", "TEXT", true, "", 0, "", false},
         {"amount_minor", "INTEGER", true, "", 0, "", false},
         {"invoice_id", "TEXT", false, "", 0, "", false},
         {"note", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"due_date", "TEXT", false, "", 0, "", false},
     },
     {"type IN ('debt', 'payment', 'reversal')"},
     true},
    {"audit_log",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"action", "TEXT", true, "", 0, "", false},
         {"entity", "TEXT", true, "", 0, "", false},
         {"entity_id", "TEXT", true, "", 0, "", false},
         {"user_id", "TEXT", true, "", 0, "", false},
         {"detail_json", "TEXT", true, "'{}'", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {},
     true},
    {"expenses",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"title", "TEXT", true, "", 0, "", false},
         {"amount_minor", "INTEGER", true, "", 0, "", false},
         {"category", "TEXT", false, "", 0, "", false},
         {"extra_json", "TEXT", true, "'{}'", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"voided_at", "TEXT", false, "", 0, "", false},
     },
     {"amount_minor >= 0"},
     false},
    {"settings",
     {
         {"key", "TEXT", false, "", 1, "", false},
         {"value_json", "TEXT", true, "", 0, "", false},
     },
     {},
     false},
    {"users",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"role", "TEXT", true, "", 0, "", false},
         {"pin_salt", "TEXT", true, "", 0, "", false},
         {"pin_hash", "TEXT", true, "", 0, "", false},
         {"active", "INTEGER", true, "1", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {"role IN ('owner', 'cashier')"},
     false},
    {"held_carts",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"label", "TEXT", false, "", 0, "", false},
         {"cart_json", "TEXT", true, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {},
     false},
    {"recipes",
     {
         {"product_id", "TEXT", false, "", 1, "products.id", false},
         {"yield_milli", "INTEGER", true, "1000", 0, "", false},
         {"target_markup_pct", "INTEGER", false, "", 0, "", false},
         {"updated_by", "TEXT", true, "", 0, "", false},
         {"updated_at", "TEXT", true, "", 0, "", false},
     },
     {"yield_milli > 0", "target_markup_pct IS NULL OR target_markup_pct >= 0"},
     false},
    {"recipe_lines",
     {
         {"product_id", "TEXT", true, "", 1, "recipes.product_id", false},
         {"position", "INTEGER", true, "", 2, "", false},
         {"ingredient_id", "TEXT", true, "", 0, "products.id", false},
         {"qty_milli", "INTEGER", true, "", 0, "", false},
     },
     {"qty_milli > 0"},
     false},
    {"drawer_counts",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"holder_id", "TEXT", true, "", 0, "", false},
         {"since", "TEXT", true, "", 0, "", false},
         {"until", "TEXT", true, "", 0, "", false},
         {"float_minor", "INTEGER", true, "", 0, "", false},
         {"cash_in_minor", "INTEGER", true, "", 0, "", false},
         {"cash_out_minor", "INTEGER", true, "", 0, "", false},
         {"expected_minor", "INTEGER", true, "", 0, "", false},
         {"counted_minor", "INTEGER", true, "", 0, "", false},
         {"float_left_minor", "INTEGER", true, "", 0, "", false},
         {"note", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"device_no", "INTEGER", true, "0", 0, "", false},
     },
     {"counted_minor >= 0", "float_left_minor >= 0 AND float_left_minor <= counted_minor"},
     true},
    {"kitchen_tickets",
     {
         {"order_key", "TEXT", false, "", 1, "", false},
         {"invoice_id", "TEXT", true, "", 0, "", false},
         {"order_no", "INTEGER", false, "", 0, "", false},
         {"order_type", "TEXT", false, "", 0, "", false},
         {"items_json", "TEXT", true, "", 0, "", false},
         {"status", "TEXT", true, "", 0, "", false},
         {"amended", "INTEGER", true, "0", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"updated_at", "TEXT", true, "", 0, "", false},
         {"table_no", "INTEGER", false, "", 0, "", false},
         {"round", "INTEGER", false, "", 0, "", false},
     },
     {"status IN ('new', 'ready', 'cancelled')"},
     false},
    {"table_orders",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"table_no", "INTEGER", true, "", 0, "", false},
         {"status", "TEXT", true, "", 0, "", false},
         {"order_no", "INTEGER", false, "", 0, "", false},
         {"items_json", "TEXT", true, "", 0, "", false},
         {"rounds", "INTEGER", true, "0", 0, "", false},
         {"version", "INTEGER", true, "0", 0, "", false},
         {"device_id", "TEXT", false, "", 0, "", false},
         {"invoice_id", "TEXT", false, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"updated_at", "TEXT", true, "", 0, "", false},
     },
     {"status IN ('open', 'paid', 'cancelled')"},
     false},
    {"table_order_requests",
     {
         {"request_id", "TEXT", false, "", 1, "", false},
         {"order_id", "TEXT", true, "", 0, "", false},
         {"round", "INTEGER", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {},
     false},
    {"lan_devices",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"role", "TEXT", true, "", 0, "", false},
         {"token_hash", "TEXT", true, "", 0, "", true},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"last_seen_at", "TEXT", false, "", 0, "", false},
         {"revoked_at", "TEXT", false, "", 0, "", false},
         {"device_no", "INTEGER", false, "", 0, "", false},
         {"secret", "TEXT", false, "", 0, "", false},
         {"queued", "INTEGER", true, "0", 0, "", false},
         {"app_version", "TEXT", false, "", 0, "", false},
     },
     {"role IN ('waiter', 'kitchen', 'cashier')"},
     false},
    {"sync_outbox",
     {
         {"seq", "INTEGER", false, "", 1, "", false},
         {"id", "TEXT", true, "", 0, "", true},
         {"action", "TEXT", true, "", 0, "", false},
         {"payload_json", "TEXT", true, "", 0, "", false},
         {"user_id", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"status", "TEXT", true, "'pending'", 0, "", false},
         {"error", "TEXT", false, "", 0, "", false},
         {"sent_at", "TEXT", false, "", 0, "", false},
     },
     {"status IN ('pending', 'sent', 'rejected')"},
     true},
    {"accounts",
     {
         {"code", "TEXT", false, "", 1, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"parent", "TEXT", true, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"archived", "INTEGER", true, "0", 0, "", false},
     },
     {},
     false},
    {"journal_entries",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"date", "TEXT", true, "", 0, "", false},
         {"memo", "TEXT", true, "", 0, "", false},
         {"reverses", "INTEGER", false, "", 0, "journal_entries.id", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {},
     true},
    {"journal_lines",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"entry_id", "INTEGER", true, "", 0, "journal_entries.id", false},
         {"account", "TEXT", true, "", 0, "", false},
         {"debit_minor", "INTEGER", true, "0", 0, "", false},
         {"credit_minor", "INTEGER", true, "0", 0, "", false},
     },
     {"debit_minor >= 0", "credit_minor >= 0", "(debit_minor > 0) <> (credit_minor > 0)"},
     true},
    {"purchases",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"number", "INTEGER", true, "", 0, "", true},
         {"supplier_id", "TEXT", true, "", 0, "clients.id", false},
         {"status", "TEXT", true, "'posted'", 0, "", false},
         {"total_minor", "INTEGER", true, "", 0, "", false},
         {"paid_minor", "INTEGER", true, "0", 0, "", false},
         {"note", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"voided_at", "TEXT", false, "", 0, "", false},
         {"voided_by", "TEXT", false, "", 0, "", false},
         {"void_reason", "TEXT", false, "", 0, "", false},
     },
     {"status IN ('posted', 'void')", "total_minor >= 0", "paid_minor >= 0"},
     false},
    {"purchase_lines",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"purchase_id", "TEXT", true, "", 0, "purchases.id", false},
         {"position", "INTEGER", true, "", 0, "", false},
         {"product_id", "TEXT", false, "", 0, "products.id", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"qty_milli", "INTEGER", true, "", 0, "", false},
         {"unit_cost_minor", "INTEGER", true, "", 0, "", false},
         {"expiry_date", "TEXT", false, "", 0, "", false},
     },
     {"qty_milli > 0", "unit_cost_minor >= 0"},
     false},
    {"supplier_txns",
     {
         {"id", "INTEGER", false, "", 1, "", false},
         {"supplier_id", "TEXT", true, "", 0, "clients.id", false},
         {"type", "TEXT", true, "", 0, "", false},
         {"amount_minor", "INTEGER", true, "", 0, "", false},
         {"purchase_id", "TEXT", false, "", 0, "purchases.id", false},
         {"damage_id", "TEXT", false, "", 0, "damages.id", false},
         {"note", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {"type IN ('purchase', 'payment', 'reversal', 'opening', 'damage')"},
     true},
    {"damages",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"number", "INTEGER", true, "", 0, "", true},
         {"supplier_id", "TEXT", true, "", 0, "clients.id", false},
         {"status", "TEXT", true, "'posted'", 0, "", false},
         {"reason", "TEXT", true, "", 0, "", false},
         {"compensated", "INTEGER", true, "", 0, "", false},
         {"total_minor", "INTEGER", true, "", 0, "", false},
         {"note", "TEXT", false, "", 0, "", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
         {"voided_at", "TEXT", false, "", 0, "", false},
         {"voided_by", "TEXT", false, "", 0, "", false},
         {"void_reason", "TEXT", false, "", 0, "", false},
     },
     {"status IN ('posted', 'void')", "reason IN ('damaged', 'expired', 'other')",
      "compensated IN (0, 1)", "total_minor >= 0"},
     false},
    {"damage_lines",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"damage_id", "TEXT", true, "", 0, "damages.id", false},
         {"position", "INTEGER", true, "", 0, "", false},
         {"product_id", "TEXT", false, "", 0, "products.id", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"qty_milli", "INTEGER", true, "", 0, "", false},
         {"unit_cost_minor", "INTEGER", true, "", 0, "", false},
     },
     {"qty_milli > 0", "unit_cost_minor >= 0"},
     false},
    {"offers",
     {
         {"id", "TEXT", false, "", 1, "", false},
         {"kind", "TEXT", true, "", 0, "", false},
         {"name", "TEXT", true, "", 0, "", false},
         {"rule_json", "TEXT", true, "", 0, "", false},
         {"starts_at", "TEXT", true, "", 0, "", false},
         {"ends_at", "TEXT", false, "", 0, "", false},
         {"stopped_at", "TEXT", false, "", 0, "", false},
         {"replaces", "TEXT", false, "", 0, "offers.id", false},
         {"created_by", "TEXT", true, "", 0, "", false},
         {"created_at", "TEXT", true, "", 0, "", false},
     },
     {"kind IN ('price', 'quantity', 'combo', 'invoice')"},
     false},
};

// The order here does not matter: the name test sorts both sides, and each index is looked up by
// its name.
const std::vector<IndexShape> expected_indexes = {
    {"products_code", "products", {"code"}, false, ""},
    {"invoice_lines_invoice", "invoice_lines", {"invoice_id"}, false, ""},
    {"invoices_created", "invoices", {"created_at", "number"}, false, ""},
    {"stock_movements_product", "stock_movements", {"product_id"}, false, ""},
    {"debt_txns_client", "debt_txns", {"client_id"}, false, ""},
    {"recipe_lines_ingredient", "recipe_lines", {"ingredient_id"}, false, ""},
    {"audit_log_created", "audit_log", {"created_at"}, false, ""},
    {"kitchen_tickets_open", "kitchen_tickets", {"created_at", "status"}, false, ""},
    {"table_orders_one_open", "table_orders", {"table_no"}, true, "status = 'open'"},
    {"journal_lines_entry", "journal_lines", {"entry_id"}, false, ""},
    {"sync_outbox_status", "sync_outbox", {"status", "seq"}, false, ""},
    {"purchases_supplier", "purchases", {"supplier_id", "created_at"}, false, ""},
    {"purchase_lines_purchase", "purchase_lines", {"purchase_id"}, false, ""},
    {"purchase_lines_product", "purchase_lines", {"product_id"}, false, ""},
    {"supplier_txns_supplier", "supplier_txns", {"supplier_id", "created_at"}, false, ""},
    {"damages_supplier", "damages", {"supplier_id", "created_at"}, false, ""},
    {"damage_lines_damage", "damage_lines", {"damage_id"}, false, ""},
    {"offers_starts", "offers", {"starts_at"}, false, ""},
    // Made at boot beside the migrations' own, the schema version staying 14.
    {"invoices_client", "invoices", {"client_id"}, false, ""},
    {"products_created", "products", {"created_at"}, false, ""},
    {"clients_created", "clients", {"created_at"}, false, ""},
    {"debt_txns_created", "debt_txns", {"created_at"}, false, ""},
    {"audit_log_sync_rejects", "audit_log", {"id"}, false, "action = 'sync_reject'"},
    {"audit_log_sync_resends", "audit_log", {"id"}, false, "action = 'sync_resend'"},
    {"audit_log_sync_users", "audit_log", {"id"}, false, "action = 'sync_user'"},
    {"audit_log_entity", "audit_log", {"entity_id"}, false, ""},
    {"invoices_imported",
     "invoices",
     {"created_at"},
     false,
     "json_valid(extra_json) AND json_type(extra_json, '$.imported') = 'true'"},
};

// An empty WHEN means the CREATE TRIGGER text holds no "WHEN " before BEGIN.
const std::vector<TriggerShape> expected_triggers = {
    {"invoices_no_delete", "invoices", "DELETE", "", "invoices are never deleted; void them"},
    {"invoices_void_is_final", "invoices", "UPDATE", "OLD.status = 'void'",
     "void invoice is final"},
    {"invoice_lines_no_delete", "invoice_lines", "DELETE", "", "invoice lines are never deleted"},
    {"stock_movements_append_only_u", "stock_movements", "UPDATE", "",
     "stock movements are append-only"},
    {"stock_movements_append_only_d", "stock_movements", "DELETE", "",
     "stock movements are append-only"},
    {"debt_txns_append_only_u", "debt_txns", "UPDATE", "", "debt transactions are append-only"},
    {"debt_txns_append_only_d", "debt_txns", "DELETE", "", "debt transactions are append-only"},
    {"audit_log_append_only_u", "audit_log", "UPDATE", "", "audit log is append-only"},
    {"audit_log_append_only_d", "audit_log", "DELETE", "", "audit log is append-only"},
    {"drawer_counts_append_only_u", "drawer_counts", "UPDATE", "", "drawer counts are append-only"},
    {"drawer_counts_append_only_d", "drawer_counts", "DELETE", "", "drawer counts are append-only"},
    {"journal_entries_no_update", "journal_entries", "UPDATE", "",
     "journal entries are final: reverse them"},
    {"journal_entries_no_delete", "journal_entries", "DELETE", "",
     "journal entries are final: reverse them"},
    {"journal_lines_no_update", "journal_lines", "UPDATE", "",
     "journal entries are final: reverse them"},
    {"journal_lines_no_delete", "journal_lines", "DELETE", "",
     "journal entries are final: reverse them"},
    {"purchases_no_delete", "purchases", "DELETE", "", "purchases are never deleted; void them"},
    {"purchases_only_void", "purchases", "UPDATE",
     "OLD.status = 'void' OR NEW.status <> 'void' OR NEW.number <> OLD.number OR NEW.supplier_id "
     "<> OLD.supplier_id OR NEW.total_minor <> OLD.total_minor OR NEW.paid_minor <> OLD.paid_minor "
     "OR NEW.created_at <> OLD.created_at",
     "purchases are final: void them"},
    {"purchase_lines_no_update", "purchase_lines", "UPDATE", "", "purchase lines are final"},
    {"purchase_lines_no_delete", "purchase_lines", "DELETE", "", "purchase lines are final"},
    {"supplier_txns_append_only_u", "supplier_txns", "UPDATE", "",
     "supplier transactions are append-only"},
    {"supplier_txns_append_only_d", "supplier_txns", "DELETE", "",
     "supplier transactions are append-only"},
    {"damages_no_delete", "damages", "DELETE", "", "damages are never deleted; void them"},
    {"damages_only_void", "damages", "UPDATE",
     "OLD.status = 'void' OR NEW.status <> 'void' OR NEW.number <> OLD.number OR NEW.supplier_id "
     "<> OLD.supplier_id OR NEW.total_minor <> OLD.total_minor OR NEW.compensated <> "
     "OLD.compensated OR NEW.reason <> OLD.reason OR NEW.created_at <> OLD.created_at",
     "damages are final: void them"},
    {"damage_lines_no_update", "damage_lines", "UPDATE", "", "damage lines are final"},
    {"damage_lines_no_delete", "damage_lines", "DELETE", "", "damage lines are final"},
    {"offers_no_delete", "offers", "DELETE", "", "offers are never deleted; stop them"},
    {"offers_only_stop", "offers", "UPDATE",
     "OLD.stopped_at IS NOT NULL OR NEW.stopped_at IS NULL OR NEW.kind <> OLD.kind OR NEW.name <> "
     "OLD.name OR NEW.rule_json <> OLD.rule_json OR NEW.starts_at <> OLD.starts_at OR "
     "NEW.created_at <> OLD.created_at OR COALESCE(NEW.ends_at, '') <> COALESCE(OLD.ends_at, '')",
     "offers are final: stop them and add a new one"},
};

// Blanks and letter case do not change an expression's meaning.
std::string squeezed(std::string_view text) {
    // Removes every whitespace byte and lowercases the rest, so "status IN ('posted', 'void')"
    // becomes "statusin('posted','void')". This also applies inside quoted literals.
    std::string out;
    for (char c : text) {
        // The cast to unsigned char keeps bytes above 127, such as UTF-8 continuation bytes, out
        // of the negative range that `isspace` and `tolower` do not accept.
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

// Reads the schema of one database file; every query goes through `rows`.
class SchemaReader {
  public:
    explicit SchemaReader(const fs::path& database) {
        sqlite3* raw = nullptr;
        // Opened read-only and without the create flag, so reading cannot change the file and a
        // missing file is not created.
        sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        m_db.reset(raw);
    }

    // Rows of a query as texts, NULL as the empty text.
    std::vector<std::vector<std::string>> rows(const std::string& sql,
                                               const std::string& arg = "") {
        // Prepares, binds at most one text parameter and collects every row as strings.
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* raw = nullptr;
        // A statement that does not prepare is reported as a test failure and gives no rows, so
        // the caller sees an empty result.
        if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db.get()) << " in " << sql;
            return out;
        }
        // The statement is finalized when this goes out of scope, on every return path below.
        StatementPtr statement(raw);
        // An empty `arg` leaves ?1 unbound, which SQLite treats as NULL, so a `= ?1` test matches
        // nothing. `SQLITE_TRANSIENT` makes SQLite take its own copy of the text.
        if (!arg.empty()) sqlite3_bind_text(raw, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
        // Stops at the first step result other than a row, whether that is the end or an error.
        while (sqlite3_step(raw) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                // `sqlite3_column_text` gives a null pointer for SQL NULL, which becomes the empty
                // string.
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
                row.emplace_back(text ? text : "");
            }
            out.push_back(std::move(row));
        }
        return out;
    }

    // `sql IS NOT NULL` drops the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
    // constraints, which have no text. `NOT LIKE 'sqlite_%'` drops internal tables such as
    // `sqlite_sequence`, which AUTOINCREMENT creates. Sorting by name lets the result match the
    // sorted expected lists.
    std::vector<std::string> names(const std::string& type) {
        std::vector<std::string> out;
        for (auto& row : rows("SELECT name FROM sqlite_master WHERE type = ?1 AND sql IS NOT NULL "
                              "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                              type)) {
            out.push_back(row[0]);
        }
        return out;
    }

    // Empty when no object has that name.
    std::string sql_of(const std::string& name) {
        auto found = rows("SELECT sql FROM sqlite_master WHERE name = ?1", name);
        return found.empty() ? "" : found[0][0];
    }

    // Gathers foreign keys and single-column unique constraints first, then walks the columns in
    // cid order and merges them in.
    std::vector<ColumnShape> columns(const std::string& table) {
        std::map<std::string, std::string> references;
        for (auto& fk :
             rows("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?1)", table)) {
            // Keyed by the local column, e.g. `invoices.client_id` maps to "clients.id".
            references[fk[0]] = fk[1] + "." + fk[2];
        }
        std::map<std::string, bool> unique;
        for (auto& index :
             rows("SELECT name FROM pragma_index_list(?1) WHERE origin = 'u'", table)) {
            auto cols = rows("SELECT name FROM pragma_index_info(?1)", index[0]);
            // Multi-column unique constraints are skipped, so `unique` marks only a column that is
            // unique on its own.
            if (cols.size() == 1) unique[cols[0][0]] = true;
        }
        std::vector<ColumnShape> out;
        for (auto& c : rows("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                            "pragma_table_info(?1) ORDER BY cid",
                            table)) {
            // `operator[]` on the maps yields "" and false for columns with no foreign key or
            // unique constraint. `stoi` turns the pk position text into a number.
            out.push_back(
                {c[0], c[1], c[2] == "1", c[3], std::stoi(c[4]), references[c[0]], unique[c[0]]});
        }
        return out;
    }

    IndexShape index(const std::string& name) {
        IndexShape shape;
        shape.name = name;
        // The name must exist: the first row is read without a check.
        shape.table = rows("SELECT tbl_name FROM sqlite_master WHERE name = ?1", name)[0][0];
        for (auto& c : rows("SELECT name FROM pragma_index_info(?1) ORDER BY seqno", name)) {
            shape.columns.push_back(c[0]);
        }
        std::string sql = sql_of(name);
        // The squeezed text starts "createunique" for CREATE UNIQUE INDEX, whatever its spacing or
        // case.
        shape.unique = squeezed(sql).starts_with("createunique");
        // Searched in the original text, in upper case only. "+ 7" skips " WHERE ", so "…
        // (table_no) WHERE status = 'open'" gives "status = 'open'".
        auto where = sql.find(" WHERE ");
        if (where != std::string::npos) shape.where = sql.substr(where + 7);
        return shape;
    }

    TriggerShape trigger(const std::string& name) {
        TriggerShape shape;
        shape.name = name;
        shape.table = rows("SELECT tbl_name FROM sqlite_master WHERE name = ?1", name)[0][0];
        std::string sql = sql_of(name);
        std::string flat = squeezed(sql);
        // The event comes from the squeezed text, so spacing and case in "BEFORE UPDATE ON" do not
        // matter.
        if (flat.find("beforeupdateon") != std::string::npos) shape.event = "UPDATE";
        if (flat.find("beforedeleteon") != std::string::npos) shape.event = "DELETE";
        // Appending instead of replacing keeps the event visible in the failure message.
        if (flat.find("foreachrow") == std::string::npos) shape.event += " (not per row)";
        // The first upper-case "WHEN " up to BEGIN is taken; any trailing blanks are removed later
        // when the test squeezes it.
        auto when = sql.find("WHEN ");
        auto begin = sql.find("BEGIN");
        if (when != std::string::npos && begin != std::string::npos) {
            shape.when = sql.substr(when + 5, begin - when - 5);
        }
        // 14 is the length of "RAISE(ABORT, '"; the message runs to the first "')" after it, so it
        // is exact only when written in exactly that form.
        auto raise = sql.find("RAISE(ABORT, '");
        if (raise != std::string::npos) {
            auto start = raise + 14;
            shape.message = sql.substr(start, sql.find("')", start) - start);
        }
        return shape;
    }

  private:
    SqlitePtr m_db;
};

// Every CHECK ( ... ) of a CREATE TABLE text, column and table checks alike.
std::vector<std::string> checks_in(const std::string& sql) {
    // Searches an upper-cased copy so that "check" matches in any case. Byte-wise `toupper` keeps
    // every position, so offsets found there index the original. Each check body is squeezed and
    // the list is sorted to compare as a set.
    std::vector<std::string> out;
    std::string upper = sql;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Resumes 5 bytes on, past the word just found.
    for (auto at = upper.find("CHECK"); at != std::string::npos; at = upper.find("CHECK", at + 5)) {
        auto open = upper.find('(', at);
        // Depth is 1 after the opening parenthesis, so the `)` that brings it back to 0 closes the
        // check, keeping nested parts such as "(debit_minor > 0) <> (credit_minor > 0)" whole.
        int depth = 0;
        for (auto i = open; i < sql.size(); ++i) {
            if (sql[i] == '(') ++depth;
            if (sql[i] == ')' && --depth == 0) {
                out.push_back(squeezed(sql.substr(open + 1, i - open - 1)));
                break;
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Boots the real program once for the whole suite in fresh folders, stops it, then lets each test
// read the database file that the migrations and boot left behind.
class DatabaseFileFormat : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Created with `new` because it must live across all tests of the suite;
        // `TearDownTestSuite` deletes it.
        folders = new TempFolders;
        RunningProgram program(DAFREL_EXE, {}, folders->environment());
        // The boot result is stored before stopping, so the program is signalled and waited for
        // even when boot never finished; the assertion comes after.
        bool booted = program.wait_for_line("[dafrel] boot finished", 90s).has_value();
        program.send_signal(SIGTERM);
        // Waits up to 60 s for exit before any test opens the file.
        program.wait_exit(60s);
        ASSERT_TRUE(booted) << program.output();
    }
    static void TearDownTestSuite() {
        delete folders;
        folders = nullptr;
    }
    // Initialized per test from the static folders, which `SetUpTestSuite` has filled before any
    // test object is made.
    SchemaReader schema{folders->root() / "data" / "dafrel.db"};
    static TempFolders* folders;
};

TempFolders* DatabaseFileFormat::folders = nullptr;

// Both sides are sorted name lists, so an extra table, index or trigger fails just as a missing
// one does.
TEST_F(DatabaseFileFormat, HoldsExactlyTheTablesIndexesAndTriggersOfItsVersion) {
    std::vector<std::string> tables, indexes, triggers;
    for (const auto& t : expected_tables) tables.push_back(t.name);
    for (const auto& i : expected_indexes) indexes.push_back(i.name);
    for (const auto& t : expected_triggers) triggers.push_back(t.name);
    for (auto* names : {&tables, &indexes, &triggers}) std::sort(names->begin(), names->end());
    EXPECT_EQ(schema.names("table"), tables);
    EXPECT_EQ(schema.names("index"), indexes);
    EXPECT_EQ(schema.names("trigger"), triggers);
}

TEST_F(DatabaseFileFormat, EveryColumnHasItsTypeConstraintsAndDefault) {
    for (const auto& table : expected_tables) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(schema.columns(table.name), table.columns);
        std::vector<std::string> checks;
        // Expected checks are squeezed and sorted the same way as `checks_in` treats the file's
        // checks, so only their content counts.
        for (const auto& c : table.checks) checks.push_back(squeezed(c));
        std::sort(checks.begin(), checks.end());
        std::string sql = schema.sql_of(table.name);
        EXPECT_EQ(checks_in(sql), checks) << sql;
        // A table that should count up without reusing ids must name AUTOINCREMENT; the others
        // must not.
        EXPECT_EQ(squeezed(sql).find("autoincrement") != std::string::npos, table.autoincrement)
            << sql;
    }
}

TEST_F(DatabaseFileFormat, EveryIndexCoversItsColumns) {
    // Taken by value so that `where` can be squeezed without touching the constant list.
    for (IndexShape expected : expected_indexes) {
        IndexShape actual = schema.index(expected.name);
        // Both WHERE texts are squeezed, so only blanks and letter case may differ.
        actual.where = squeezed(actual.where);
        expected.where = squeezed(expected.where);
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(DatabaseFileFormat, EveryTriggerRefusesItsChangeWithItsMessage) {
    // Same pattern as indexes: the WHEN clauses are squeezed on copies, and event, table and
    // message must match exactly.
    for (TriggerShape expected : expected_triggers) {
        TriggerShape actual = schema.trigger(expected.name);
        actual.when = squeezed(actual.when);
        expected.when = squeezed(expected.when);
        EXPECT_EQ(actual, expected);
    }
}

}  // namespace
}  // namespace dafrel::testing

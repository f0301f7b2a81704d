// Catalogue, clients, counters, invoices and their lines, stock, debts and the audit log, with the
// triggers that keep sales records void-once and journals append-only.
export default `
CREATE TABLE products (
  id TEXT PRIMARY KEY,
  code TEXT,
  name TEXT NOT NULL,
  category TEXT,
  unit TEXT,
  price_minor INTEGER NOT NULL DEFAULT 0,
  cost_minor INTEGER NOT NULL DEFAULT 0,
  qty_milli INTEGER NOT NULL DEFAULT 0,
  min_qty_milli INTEGER NOT NULL DEFAULT 0,
  track_stock INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE INDEX products_code ON products (code);

CREATE TABLE clients (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT,
  created_at TEXT NOT NULL
);

CREATE TABLE counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);

CREATE TABLE invoices (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  status TEXT NOT NULL CHECK (status IN ('posted', 'void')),
  payment TEXT NOT NULL CHECK (payment IN ('cash', 'card', 'wallet', 'debt')),
  client_id TEXT REFERENCES clients (id),
  sub_total_minor INTEGER NOT NULL,
  discount_minor INTEGER NOT NULL,
  vat_rate_pct REAL NOT NULL,
  vat_minor INTEGER NOT NULL,
  rounding_step_minor INTEGER NOT NULL,
  rounding_minor INTEGER NOT NULL,
  total_minor INTEGER NOT NULL,
  profit_minor INTEGER NOT NULL,
  notes TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  voided_at TEXT,
  voided_by TEXT,
  void_reason TEXT
);

CREATE TABLE invoice_lines (
  id TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL REFERENCES invoices (id),
  position INTEGER NOT NULL,
  product_id TEXT REFERENCES products (id),
  name TEXT NOT NULL,
  modifiers_json TEXT NOT NULL DEFAULT '[]',
  qty_milli INTEGER NOT NULL CHECK (qty_milli > 0),
  returned_qty_milli INTEGER NOT NULL DEFAULT 0,
  unit_price_minor INTEGER NOT NULL CHECK (unit_price_minor >= 0),
  unit_cost_minor INTEGER NOT NULL DEFAULT 0,
  CHECK (returned_qty_milli >= 0 AND returned_qty_milli <= qty_milli)
);
CREATE INDEX invoice_lines_invoice ON invoice_lines (invoice_id);

CREATE TABLE stock_movements (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT NOT NULL REFERENCES products (id),
  delta_milli INTEGER NOT NULL,
  reason TEXT NOT NULL CHECK (reason IN ('opening', 'sale', 'void', 'return', 'adjustment')),
  invoice_id TEXT,
  line_id TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE debt_txns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  client_id TEXT NOT NULL REFERENCES clients (id),
  type TEXT NOT NULL CHECK (type IN ('debt', 'payment', 'reversal')),
  amount_minor INTEGER NOT NULL,
  invoice_id TEXT,
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  action TEXT NOT NULL,
  entity TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  detail_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL
);

CREATE TRIGGER invoices_no_delete BEFORE DELETE ON invoices FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'invoices are never deleted; void them');
END;

CREATE TRIGGER invoices_void_is_final BEFORE UPDATE ON invoices FOR EACH ROW
WHEN OLD.status = 'void'
BEGIN
  SELECT RAISE(ABORT, 'void invoice is final');
END;

CREATE TRIGGER invoice_lines_no_delete BEFORE DELETE ON invoice_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'invoice lines are never deleted');
END;

CREATE TRIGGER stock_movements_append_only_u BEFORE UPDATE ON stock_movements FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'stock movements are append-only');
END;

CREATE TRIGGER stock_movements_append_only_d BEFORE DELETE ON stock_movements FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'stock movements are append-only');
END;

CREATE TRIGGER debt_txns_append_only_u BEFORE UPDATE ON debt_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'debt transactions are append-only');
END;

CREATE TRIGGER debt_txns_append_only_d BEFORE DELETE ON debt_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'debt transactions are append-only');
END;

CREATE TRIGGER audit_log_append_only_u BEFORE UPDATE ON audit_log FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'audit log is append-only');
END;

CREATE TRIGGER audit_log_append_only_d BEFORE DELETE ON audit_log FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'audit log is append-only');
END;
`;

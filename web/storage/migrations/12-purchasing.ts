// Purchasing: stock may move for purchases and their voids; purchases, their lines and the
// suppliers' accounts.
export default `
CREATE TABLE stock_movements_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT NOT NULL REFERENCES products (id),
  delta_milli INTEGER NOT NULL,
  reason TEXT NOT NULL CHECK (reason IN ('opening', 'sale', 'void', 'return', 'adjustment', 'purchase', 'purchase_void')),
  invoice_id TEXT,
  line_id TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);
INSERT INTO stock_movements_new (id, product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
  SELECT id, product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at FROM stock_movements;
DROP TABLE stock_movements;
ALTER TABLE stock_movements_new RENAME TO stock_movements;
CREATE INDEX stock_movements_product ON stock_movements (product_id);

CREATE TRIGGER stock_movements_append_only_u BEFORE UPDATE ON stock_movements FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'stock movements are append-only');
END;

CREATE TRIGGER stock_movements_append_only_d BEFORE DELETE ON stock_movements FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'stock movements are append-only');
END;

CREATE TABLE purchases (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  supplier_id TEXT NOT NULL REFERENCES clients (id),
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('posted', 'void')),
  total_minor INTEGER NOT NULL CHECK (total_minor >= 0),
  paid_minor INTEGER NOT NULL DEFAULT 0 CHECK (paid_minor >= 0),
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  voided_at TEXT,
  voided_by TEXT,
  void_reason TEXT
);
CREATE INDEX purchases_supplier ON purchases (supplier_id, created_at);

CREATE TABLE purchase_lines (
  id TEXT PRIMARY KEY,
  purchase_id TEXT NOT NULL REFERENCES purchases (id),
  position INTEGER NOT NULL,
  product_id TEXT REFERENCES products (id),
  name TEXT NOT NULL,
  qty_milli INTEGER NOT NULL CHECK (qty_milli > 0),
  unit_cost_minor INTEGER NOT NULL CHECK (unit_cost_minor >= 0)
);
CREATE INDEX purchase_lines_purchase ON purchase_lines (purchase_id);
CREATE INDEX purchase_lines_product ON purchase_lines (product_id);

CREATE TABLE supplier_txns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_id TEXT NOT NULL REFERENCES clients (id),
  type TEXT NOT NULL CHECK (type IN ('purchase', 'payment', 'reversal', 'opening')),
  amount_minor INTEGER NOT NULL,
  purchase_id TEXT REFERENCES purchases (id),
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX supplier_txns_supplier ON supplier_txns (supplier_id, created_at);

CREATE TRIGGER purchases_no_delete BEFORE DELETE ON purchases FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'purchases are never deleted; void them');
END;

CREATE TRIGGER purchases_only_void BEFORE UPDATE ON purchases FOR EACH ROW
WHEN OLD.status = 'void' OR NEW.status <> 'void'
  OR NEW.number <> OLD.number OR NEW.supplier_id <> OLD.supplier_id
  OR NEW.total_minor <> OLD.total_minor OR NEW.paid_minor <> OLD.paid_minor
  OR NEW.created_at <> OLD.created_at
BEGIN
  SELECT RAISE(ABORT, 'purchases are final: void them');
END;

CREATE TRIGGER purchase_lines_no_update BEFORE UPDATE ON purchase_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'purchase lines are final');
END;

CREATE TRIGGER purchase_lines_no_delete BEFORE DELETE ON purchase_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'purchase lines are final');
END;

CREATE TRIGGER supplier_txns_append_only_u BEFORE UPDATE ON supplier_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'supplier transactions are append-only');
END;

CREATE TRIGGER supplier_txns_append_only_d BEFORE DELETE ON supplier_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'supplier transactions are append-only');
END;
`;

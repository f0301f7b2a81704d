// Damaged goods (stock may move for damages and their voids; a compensated damage lowers what is
// owed to the supplier) and offers, which are stopped and replaced, never edited.
export default `
CREATE TABLE stock_movements_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id TEXT NOT NULL REFERENCES products (id),
  delta_milli INTEGER NOT NULL,
  reason TEXT NOT NULL CHECK (reason IN ('opening', 'sale', 'void', 'return', 'adjustment', 'purchase', 'purchase_void', 'damage', 'damage_void')),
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

CREATE TABLE damages (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  supplier_id TEXT NOT NULL REFERENCES clients (id),
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('posted', 'void')),
  reason TEXT NOT NULL CHECK (reason IN ('damaged', 'expired', 'other')),
  compensated INTEGER NOT NULL CHECK (compensated IN (0, 1)),
  total_minor INTEGER NOT NULL CHECK (total_minor >= 0),
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  voided_at TEXT,
  voided_by TEXT,
  void_reason TEXT
);
CREATE INDEX damages_supplier ON damages (supplier_id, created_at);

CREATE TABLE damage_lines (
  id TEXT PRIMARY KEY,
  damage_id TEXT NOT NULL REFERENCES damages (id),
  position INTEGER NOT NULL,
  product_id TEXT REFERENCES products (id),
  name TEXT NOT NULL,
  qty_milli INTEGER NOT NULL CHECK (qty_milli > 0),
  unit_cost_minor INTEGER NOT NULL CHECK (unit_cost_minor >= 0)
);
CREATE INDEX damage_lines_damage ON damage_lines (damage_id);

CREATE TRIGGER damages_no_delete BEFORE DELETE ON damages FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'damages are never deleted; void them');
END;

CREATE TRIGGER damages_only_void BEFORE UPDATE ON damages FOR EACH ROW
WHEN OLD.status = 'void' OR NEW.status <> 'void'
  OR NEW.number <> OLD.number OR NEW.supplier_id <> OLD.supplier_id
  OR NEW.total_minor <> OLD.total_minor OR NEW.compensated <> OLD.compensated
  OR NEW.reason <> OLD.reason OR NEW.created_at <> OLD.created_at
BEGIN
  SELECT RAISE(ABORT, 'damages are final: void them');
END;

CREATE TRIGGER damage_lines_no_update BEFORE UPDATE ON damage_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'damage lines are final');
END;

CREATE TRIGGER damage_lines_no_delete BEFORE DELETE ON damage_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'damage lines are final');
END;

CREATE TABLE supplier_txns_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_id TEXT NOT NULL REFERENCES clients (id),
  type TEXT NOT NULL CHECK (type IN ('purchase', 'payment', 'reversal', 'opening', 'damage')),
  amount_minor INTEGER NOT NULL,
  purchase_id TEXT REFERENCES purchases (id),
  damage_id TEXT REFERENCES damages (id),
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);
INSERT INTO supplier_txns_new (id, supplier_id, type, amount_minor, purchase_id, note, created_by, created_at)
  SELECT id, supplier_id, type, amount_minor, purchase_id, note, created_by, created_at FROM supplier_txns;
DROP TABLE supplier_txns;
ALTER TABLE supplier_txns_new RENAME TO supplier_txns;
CREATE INDEX supplier_txns_supplier ON supplier_txns (supplier_id, created_at);

CREATE TRIGGER supplier_txns_append_only_u BEFORE UPDATE ON supplier_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'supplier transactions are append-only');
END;

CREATE TRIGGER supplier_txns_append_only_d BEFORE DELETE ON supplier_txns FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'supplier transactions are append-only');
END;

CREATE TABLE offers (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('price', 'quantity', 'combo', 'invoice')),
  name TEXT NOT NULL,
  rule_json TEXT NOT NULL,
  starts_at TEXT NOT NULL,
  ends_at TEXT,
  stopped_at TEXT,
  replaces TEXT REFERENCES offers (id),
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX offers_starts ON offers (starts_at);

CREATE TRIGGER offers_no_delete BEFORE DELETE ON offers FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'offers are never deleted; stop them');
END;

CREATE TRIGGER offers_only_stop BEFORE UPDATE ON offers FOR EACH ROW
WHEN OLD.stopped_at IS NOT NULL OR NEW.stopped_at IS NULL
  OR NEW.kind <> OLD.kind OR NEW.name <> OLD.name OR NEW.rule_json <> OLD.rule_json
  OR NEW.starts_at <> OLD.starts_at OR NEW.created_at <> OLD.created_at
  OR COALESCE(NEW.ends_at, '') <> COALESCE(OLD.ends_at, '')
BEGIN
  SELECT RAISE(ABORT, 'offers are final: stop them and add a new one');
END;
`;

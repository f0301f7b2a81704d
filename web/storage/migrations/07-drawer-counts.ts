export default `
CREATE TABLE drawer_counts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  holder_id TEXT NOT NULL,
  since TEXT NOT NULL,
  until TEXT NOT NULL,
  float_minor INTEGER NOT NULL,
  cash_in_minor INTEGER NOT NULL,
  cash_out_minor INTEGER NOT NULL,
  expected_minor INTEGER NOT NULL,
  counted_minor INTEGER NOT NULL CHECK (counted_minor >= 0),
  float_left_minor INTEGER NOT NULL CHECK (float_left_minor >= 0 AND float_left_minor <= counted_minor),
  note TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TRIGGER drawer_counts_append_only_u BEFORE UPDATE ON drawer_counts FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'drawer counts are append-only');
END;

CREATE TRIGGER drawer_counts_append_only_d BEFORE DELETE ON drawer_counts FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'drawer counts are append-only');
END;

CREATE INDEX IF NOT EXISTS audit_log_created ON audit_log (created_at);
`;

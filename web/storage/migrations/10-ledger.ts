// Owner-added accounts and manual journal entries; entries are final and corrected by reversal.
export default `
CREATE TABLE accounts (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  parent TEXT NOT NULL,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  archived INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE journal_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  date TEXT NOT NULL,
  memo TEXT NOT NULL,
  reverses INTEGER REFERENCES journal_entries (id),
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE journal_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entry_id INTEGER NOT NULL REFERENCES journal_entries (id),
  account TEXT NOT NULL,
  debit_minor INTEGER NOT NULL DEFAULT 0 CHECK (debit_minor >= 0),
  credit_minor INTEGER NOT NULL DEFAULT 0 CHECK (credit_minor >= 0),
  CHECK ((debit_minor > 0) <> (credit_minor > 0))
);
CREATE INDEX journal_lines_entry ON journal_lines (entry_id);

CREATE TRIGGER journal_entries_no_update BEFORE UPDATE ON journal_entries FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'journal entries are final: reverse them');
END;

CREATE TRIGGER journal_entries_no_delete BEFORE DELETE ON journal_entries FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'journal entries are final: reverse them');
END;

CREATE TRIGGER journal_lines_no_update BEFORE UPDATE ON journal_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'journal entries are final: reverse them');
END;

CREATE TRIGGER journal_lines_no_delete BEFORE DELETE ON journal_lines FOR EACH ROW
BEGIN
  SELECT RAISE(ABORT, 'journal entries are final: reverse them');
END;
`;

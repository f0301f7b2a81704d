// Free-form extra fields and archiving, line codes and units, debt due dates; expenses and settings.
export default `
ALTER TABLE products ADD COLUMN extra_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE products ADD COLUMN archived INTEGER NOT NULL DEFAULT 0;
ALTER TABLE clients ADD COLUMN extra_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE clients ADD COLUMN archived INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN extra_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE invoice_lines ADD COLUMN code TEXT;
ALTER TABLE invoice_lines ADD COLUMN unit TEXT;
ALTER TABLE debt_txns ADD COLUMN due_date TEXT;

CREATE TABLE expenses (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  amount_minor INTEGER NOT NULL CHECK (amount_minor >= 0),
  category TEXT,
  extra_json TEXT NOT NULL DEFAULT '{}',
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  voided_at TEXT
);

CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value_json TEXT NOT NULL
);
`;

export default `
CREATE TABLE kitchen_tickets (
  order_key TEXT PRIMARY KEY,
  invoice_id TEXT NOT NULL,
  order_no INTEGER,
  order_type TEXT,
  items_json TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('new', 'ready', 'cancelled')),
  amended INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX kitchen_tickets_open ON kitchen_tickets (created_at, status);
`;

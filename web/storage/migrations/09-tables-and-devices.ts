// Table orders (one open order per table), repeated-request guard, paired shop-network devices,
// and table rounds on kitchen tickets.
export default `
CREATE TABLE table_orders (
  id TEXT PRIMARY KEY,
  table_no INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('open', 'paid', 'cancelled')),
  order_no INTEGER,
  items_json TEXT NOT NULL,
  rounds INTEGER NOT NULL DEFAULT 0,
  version INTEGER NOT NULL DEFAULT 0,
  device_id TEXT,
  invoice_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX table_orders_one_open ON table_orders (table_no) WHERE status = 'open';

CREATE TABLE table_order_requests (
  request_id TEXT PRIMARY KEY,
  order_id TEXT NOT NULL,
  round INTEGER NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE lan_devices (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('waiter', 'kitchen')),
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  last_seen_at TEXT,
  revoked_at TEXT
);

ALTER TABLE kitchen_tickets ADD COLUMN table_no INTEGER;
ALTER TABLE kitchen_tickets ADD COLUMN round INTEGER;
`;

// Linked tills: paired devices may be tills, with their number, secret and last report; a linked
// till's outbox; the till number of each drawer count.
export default `
CREATE TABLE lan_devices_new (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('waiter', 'kitchen', 'cashier')),
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  last_seen_at TEXT,
  revoked_at TEXT,
  device_no INTEGER,
  secret TEXT,
  queued INTEGER NOT NULL DEFAULT 0,
  app_version TEXT
);
INSERT INTO lan_devices_new (id, name, role, token_hash, created_at, last_seen_at, revoked_at)
  SELECT id, name, role, token_hash, created_at, last_seen_at, revoked_at FROM lan_devices;
DROP TABLE lan_devices;
ALTER TABLE lan_devices_new RENAME TO lan_devices;

CREATE TABLE sync_outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  action TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  user_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'sent', 'rejected')),
  error TEXT,
  sent_at TEXT
);
CREATE INDEX sync_outbox_status ON sync_outbox (status, seq);

ALTER TABLE drawer_counts ADD COLUMN device_no INTEGER NOT NULL DEFAULT 0;
`;

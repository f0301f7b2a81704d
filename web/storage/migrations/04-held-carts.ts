export default `
CREATE TABLE held_carts (
  id TEXT PRIMARY KEY,
  label TEXT,
  cart_json TEXT NOT NULL,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL
);
`;

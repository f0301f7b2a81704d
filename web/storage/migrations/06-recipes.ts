export default `
CREATE TABLE recipes (
  product_id TEXT PRIMARY KEY REFERENCES products (id),
  yield_milli INTEGER NOT NULL DEFAULT 1000 CHECK (yield_milli > 0),
  target_markup_pct INTEGER CHECK (target_markup_pct IS NULL OR target_markup_pct >= 0),
  updated_by TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE recipe_lines (
  product_id TEXT NOT NULL REFERENCES recipes (product_id),
  position INTEGER NOT NULL,
  ingredient_id TEXT NOT NULL REFERENCES products (id),
  qty_milli INTEGER NOT NULL CHECK (qty_milli > 0),
  PRIMARY KEY (product_id, position)
);
CREATE INDEX recipe_lines_ingredient ON recipe_lines (ingredient_id);
`;

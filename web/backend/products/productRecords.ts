/** Products as stored and as the screens see them. */
import { fromMilli, fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";

/** The keys stored in columns; every other key of an incoming record goes to `extra_json`. */
export const PRODUCT_FIELDS: ReadonlySet<string> = new Set([
  "id",
  "merchant_id",
  "code",
  "name",
  "category",
  "unit",
  "sell",
  "buy",
  "qty",
  "min_qty",
  "created_at",
  "has_recipe",
  "track_stock",
]);

export const DEFAULT_UNIT = "قطعة";

const HAS_RECIPE = "EXISTS (SELECT 1 FROM recipes r WHERE r.product_id = p.id) AS has_recipe";

/** Every column of `products`, and whether a recipe exists for it. */
export const PRODUCT_SELECT = `SELECT p.*, ${HAS_RECIPE} FROM products p`;

/** The columns a `ProductRecord` is made of, and the rowid that orders the list after `created_at`. */
export const PRODUCT_RECORD_SELECT =
  "SELECT p.id, p.code, p.name, p.category, p.unit, p.price_minor, p.cost_minor, p.qty_milli, p.min_qty_milli, p.track_stock," +
  ` p.created_at, p.extra_json, p.rowid AS list_seq, ${HAS_RECIPE} FROM products p`;

export interface ProductRow {
  [column: string]: unknown;
  id: string;
  code: string | null;
  name: string;
  category: string | null;
  unit: string | null;
  price_minor: number;
  cost_minor: number;
  qty_milli: number;
  min_qty_milli: number;
  track_stock: number;
  created_at: string;
  extra_json: string;
  archived: number;
  has_recipe: number;
  list_seq?: number;
}

export interface ProductRecord {
  /** Any other key a screen saved with the product. */
  [extraKey: string]: unknown;
  dollar_price?: number;
  dollar_buy?: number;
  expiry_date?: string | null;
  raw_material?: boolean;
  /** Extras offered with the item: `id`, `name`, `price` in pounds. */
  modifiers?: unknown;
  image_url?: string;
  id: string;
  merchant_id: "local";
  code: string;
  name: string;
  category?: string;
  unit: string;
  /** Sale price in pounds. */
  sell: number;
  /** Unit cost in pounds. */
  buy: number;
  qty: number;
  min_qty: number;
  has_recipe: boolean;
  track_stock: boolean;
  created_at: string;
}

export function productExtra(row: Pick<ProductRow, "extra_json">): Record<string, unknown> {
  return parseJsonObject(row.extra_json);
}

/**
 * The extra keys first, then the columns over them: set on the extras' own fresh object, which
 * gives the keys the order a spread would, in one pass over a long list.
 */
export function productForUi(row: ProductRow): ProductRecord {
  const record = parseJsonObject(row.extra_json);
  record.id = row.id;
  record.merchant_id = "local";
  record.code = row.code ?? "";
  record.name = row.name;
  if (row.category !== null) record.category = row.category;
  record.unit = row.unit ?? DEFAULT_UNIT;
  record.sell = fromMinor(row.price_minor);
  record.buy = fromMinor(row.cost_minor);
  record.qty = fromMilli(row.qty_milli);
  record.min_qty = fromMilli(row.min_qty_milli);
  record.has_recipe = Boolean(row.has_recipe);
  record.track_stock = Boolean(row.track_stock);
  record.created_at = row.created_at;
  return record as ProductRecord;
}

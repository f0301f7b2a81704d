/** Products as stored and as the screens see them. */
import { fromMilli, fromMinor } from "../../domain/money";
import { parseJsonObject } from "../../domain/json";

/** The keys stored in columns; every other key of an incoming record goes to `extra_json`. */
export const PRODUCT_FIELDS: ReadonlySet<string> = new Set([
  "id", "merchant_id", "code", "name", "category", "unit", "sell", "buy", "qty", "min_qty",
  "created_at", "has_recipe", "track_stock",
]);

export const DEFAULT_UNIT = "قطعة";

/** Every column of `products`, and whether a recipe exists for it. */
export const PRODUCT_SELECT =
  "SELECT p.*, EXISTS (SELECT 1 FROM recipes r WHERE r.product_id = p.id) AS has_recipe FROM products p";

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

export function productForUi(row: ProductRow): ProductRecord {
  return {
    ...productExtra(row),
    id: row.id,
    merchant_id: "local",
    code: row.code ?? "",
    name: row.name,
    ...(row.category !== null ? { category: row.category } : {}),
    unit: row.unit ?? DEFAULT_UNIT,
    sell: fromMinor(row.price_minor),
    buy: fromMinor(row.cost_minor),
    qty: fromMilli(row.qty_milli),
    min_qty: fromMilli(row.min_qty_milli),
    has_recipe: Boolean(row.has_recipe),
    track_stock: Boolean(row.track_stock),
    created_at: row.created_at,
  };
}

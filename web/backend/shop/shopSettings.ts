import { DomainError } from "../../domain/errors";
import { isBlank, numberOrNull, readNumber } from "../../domain/numbers";

/** The keys `upsertShop` accepts, in the order it stores them. */
export const SHOP_KEYS = [
  "name",
  "phone",
  "address",
  "vat_num",
  "footer",
  "logo_url",
  "exchange_rate",
  "price_rounding_step",
  "business_type",
  "feature_flags",
  "cat_images",
  "product_categories",
  "archived_months",
  "working_hours_start",
  "working_hours_end",
  "working_days",
  "kitchen_screen",
  "table_count",
  "lan_enabled",
  "kind_chosen",
] as const;

export type ShopKey = (typeof SHOP_KEYS)[number];

/** The shop settings object stored under the settings key `shop`. */
export interface ShopSettings {
  name?: string;
  phone?: string;
  address?: string;
  vat_num?: string;
  footer?: string;
  logo_url?: string;
  exchange_rate?: number;
  price_rounding_step?: number;
  business_type?: "restaurant" | "retail";
  feature_flags?: Record<string, boolean>;
  cat_images?: Record<string, unknown>;
  product_categories?: string[];
  archived_months?: string[];
  working_hours_start?: string;
  working_hours_end?: string;
  working_days?: string;
  kitchen_screen?: boolean;
  table_count?: number;
  lan_enabled?: boolean;
  kind_chosen?: boolean;
  premium_ops?: unknown;
}

export const MAX_TABLE_COUNT = 200;

const BOOLEAN_KEYS: ReadonlySet<ShopKey> = new Set([
  "kitchen_screen",
  "lan_enabled",
  "kind_chosen",
]);

export function isRestaurant(businessType: unknown): boolean {
  return businessType === "restaurant";
}

/** A table count as a whole number within 0 to 200; anything that is not a number is 0. */
export function tableCount(value: unknown): number {
  return Math.min(MAX_TABLE_COUNT, Math.max(0, Math.floor(readNumber(value))));
}

const NUMBER_REFUSALS: Partial<Record<ShopKey, string>> = {
  exchange_rate: "سعر الصرف غير صحيح",
  price_rounding_step: "خطوة التقريب غير صحيحة",
  table_count: "عدد الطاولات غير صحيح",
};

/** A number setting left blank keeps its meaning of none; one that is given must be a number, never read as 0. */
function checkedNumber(key: ShopKey, value: unknown): unknown {
  const message = NUMBER_REFUSALS[key];
  if (message === undefined || isBlank(value)) return value;
  const n = numberOrNull(value);
  if (n === null) throw new DomainError("INVALID", message);
  return n;
}

function flag(value: unknown): boolean {
  return value === true || value === 1 || value === "1" || value === "true";
}

/** The value `upsertShop` stores for a key: switches as booleans, the table count clamped. */
export function storedShopValue(key: ShopKey, given: unknown): unknown {
  if (BOOLEAN_KEYS.has(key)) return flag(given);
  const value = checkedNumber(key, given);
  if (key === "table_count") return tableCount(value);
  if (key === "price_rounding_step") return Math.max(0, readNumber(value));
  return value;
}

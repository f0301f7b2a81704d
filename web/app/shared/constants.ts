// Fixed lists and limits that several screens share.

/** Units offered for a product; the first is the default. */
export const PRODUCT_UNITS = ["قطعة", "كيلو", "لتر", "علبة", "كرتون"] as const;

/** The product category that always exists and cannot be deleted. */
export const DEFAULT_CATEGORY = "أخرى";

/** Product tiles on one page of the sales screen. */
export const POS_PAGE_SIZE = 36;

/** The camera ignores the same code read again within this time. */
export const SCAN_REPEAT_MS = 1500;

/** Local-storage key of the sales screen's last order type. */
export const ORDER_TYPE_KEY = "dafrel.orderType";

// The questions asked when a product goes into the cart, and the warnings shown after it.
import type { ProductRecord } from "../../backend/products/productRecords";
import { localDateKey } from "../../domain/dates";
import { expiryState, expiryText } from "../../domain/expiry";
import { parseQty } from "../../domain/money";
import { readNumber } from "../../domain/numbers";
import { formatNumber } from "../format/format";
import type { Modifier } from "../shared/modifiers";
import { pickOptions, promptText } from "../ui/dialogs/dialogQueue";
import { checkTypedNumber, lineBounds } from "../ui/typedNumber";
import { isPlainObject } from "../../domain/json";

export type Asked<T> = { ok: true; value: T } | { ok: false; error?: string };

/** One unit, or for a product sold by weight or volume the amount typed; null when cancelled. */
export async function askQuantity(product: ProductRecord): Promise<Asked<number>> {
  const question =
    product.unit === "كيلو"
      ? `أدخل الوزن بالكيلو: ${product.name}`
      : product.unit === "لتر"
        ? `أدخل الكمية باللتر: ${product.name}`
        : null;
  if (question === null) return { ok: true, value: 1 };
  const answer = await promptText(question, "1", "decimal");
  if (answer === null) return { ok: false };
  const checked = checkTypedNumber(answer, lineBounds(0, readNumber(product.sell)).qty);
  if ("refusal" in checked) return { ok: false, error: `الكمية: ${checked.refusal}` };
  const qty = parseQty(checked.value);
  if (qty <= 0) return { ok: false, error: "أدخل كمية صحيحة" };
  return { ok: true, value: qty };
}

export function productModifiers(product: ProductRecord): Modifier[] {
  const list = Array.isArray(product.modifiers) ? (product.modifiers as unknown[]) : [];
  return list
    .filter(isPlainObject)
    .map((entry) => ({
      id: String(entry.id ?? ""),
      name: String(entry.name ?? ""),
      price: readNumber(entry.price),
    }))
    .filter((modifier) => modifier.name !== "");
}

/** The chosen extras; the empty list when the product has none; null when cancelled. */
export async function askModifiers(product: ProductRecord): Promise<Modifier[] | null> {
  const offered = productModifiers(product);
  if (offered.length === 0) return [];
  const chosen = await pickOptions(
    `إضافات ${product.name}`,
    offered.map((modifier) => ({ label: modifier.name, hint: `+${formatNumber(modifier.price)}` })),
    { confirm: "أضف للطلب", none: "بدون إضافات" },
  );
  if (chosen === null) return null;
  return chosen.map((index) => offered[index]);
}

/** The warning to show once the product is in the cart, if any. */
export function stockWarning(product: ProductRecord, now: Date): string | null {
  const today = localDateKey(now);
  if (expiryState(product.expiry_date, today)?.state === "expired") {
    return `تنبيه: ${product.name} ${expiryText(product.expiry_date, today)}`;
  }
  if (product.track_stock === false) return null;
  const qty = readNumber(product.qty);
  const min = readNumber(product.min_qty);
  if (qty <= 0) return `${product.name} نفد من المخزون`;
  if (min > 0 && qty <= min) return `${product.name} مخزونه منخفض`;
  return null;
}

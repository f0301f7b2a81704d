/** The product form's fields, the prices worked out from dollars, and the payload it saves. */
import type { ProductRecord } from "../../backend/products/productRecords";
import type { DollarPricing } from "../../domain/dollarPricing";
import { costFromDollars, sellFromDollars } from "../../domain/money";
import { readNumber } from "../../domain/numbers";
import { PRODUCT_UNITS } from "../shared/constants";
import { makeId } from "../shared/makeId";
import { type Modifier, modifiersToText, parseModifiersText } from "../shared/modifiers";

export interface ProductDraft {
  code: string;
  name: string;
  buy: number;
  sell: number;
  dollar_buy: number;
  dollar_price: number;
  qty: number;
  min_qty: number;
  unit: string;
  category: string;
  image_url: string;
  expiry_date: string;
  raw_material: boolean;
  made_to_order: boolean;
  modifiers_text: string;
}

export interface DraftContext {
  restaurant: boolean;
  pricing: DollarPricing;
  categories: readonly string[];
  /** The product being edited; null for a new one. */
  editing: ProductRecord | null;
  now: string;
}

/** A new item in a restaurant is made to order unless the owner says otherwise. */
export function newDraft(restaurant: boolean): ProductDraft {
  return {
    code: "",
    name: "",
    buy: 0,
    sell: 0,
    dollar_buy: 0,
    dollar_price: 0,
    qty: 0,
    min_qty: 0,
    unit: PRODUCT_UNITS[0],
    category: "",
    image_url: "",
    expiry_date: "",
    raw_material: false,
    made_to_order: restaurant,
    modifiers_text: "",
  };
}

const modifiersOf = (product: ProductRecord | null): Modifier[] =>
  product && Array.isArray(product.modifiers) ? (product.modifiers as Modifier[]) : [];

export function draftOf(product: ProductRecord): ProductDraft {
  return {
    code: product.code,
    name: product.name,
    buy: product.buy,
    sell: product.sell,
    dollar_buy: readNumber(product.dollar_buy),
    dollar_price: readNumber(product.dollar_price),
    qty: product.qty,
    min_qty: product.min_qty,
    unit: product.unit,
    category: product.category ?? "",
    image_url: typeof product.image_url === "string" ? product.image_url : "",
    expiry_date: typeof product.expiry_date === "string" ? product.expiry_date : "",
    raw_material: product.raw_material === true,
    made_to_order: !product.track_stock,
    modifiers_text: modifiersToText(modifiersOf(product)),
  };
}

/** Pound prices the dollar prices fix while a rate is set; null where the typed price stands. */
export function dollarDerivedPrices(
  draft: ProductDraft,
  pricing: DollarPricing,
): { sell: number | null; buy: number | null } {
  if (pricing.rate === null) return { sell: null, buy: null };
  return {
    sell:
      draft.dollar_price > 0
        ? sellFromDollars(draft.dollar_price, pricing.rate, pricing.step)
        : null,
    buy: draft.dollar_buy > 0 ? costFromDollars(draft.dollar_buy, pricing.rate) : null,
  };
}

/** A restaurant dish sold by the piece and made to order has no stock fields to fill. */
export function hidesStockFields(draft: ProductDraft, restaurant: boolean): boolean {
  return (
    restaurant && draft.made_to_order && !draft.raw_material && draft.unit === PRODUCT_UNITS[0]
  );
}

/** The fields a refusal of the form points at, in the form's order. */
export type RefusedField = "code" | "name" | "sell";

export type DraftResult =
  | { ok: true; payload: Record<string, unknown> }
  | { ok: false; field: RefusedField; message: string };

export function buildProductPayload(draft: ProductDraft, context: DraftContext): DraftResult {
  const { restaurant, pricing, categories, editing, now } = context;
  const name = draft.name.trim();
  const typedCode = draft.code.trim();
  // The first empty field in the form's order, with what to do about it.
  if (!restaurant && !typedCode)
    return { ok: false, field: "code", message: "اكتب الكود، أو اضغط «رمز جديد» ليُعطى رمزًا" };
  if (!name)
    return {
      ok: false,
      field: "name",
      message: restaurant ? "اكتب اسم الصنف" : "اكتب اسم المنتج",
    };

  const derived = dollarDerivedPrices(draft, pricing);
  const sell = derived.sell ?? draft.sell;
  const rawMaterial = restaurant && draft.raw_material;
  if (!rawMaterial && !(sell > 0)) {
    const message =
      draft.dollar_price > 0 && pricing.rate === null
        ? "أدخل سعر البيع بالليرة، أو اضبط سعر الصرف في الإعدادات ليُحسب من الدولار تلقائياً"
        : "سعر البيع مطلوب — بالليرة أو بالدولار";
    return { ok: false, field: "sell", message };
  }

  const code = typedCode || makeId(rawMaterial ? "M" : "P");
  const payload: Record<string, unknown> = {
    id: editing?.id ?? makeId("P"),
    code,
    name,
    buy: editing?.has_recipe ? editing.buy : (derived.buy ?? draft.buy),
    sell,
    dollar_buy: draft.dollar_buy,
    dollar_price: draft.dollar_price,
    qty: draft.qty,
    min_qty: draft.min_qty,
    unit: draft.unit,
    category: draft.category || categories[0],
    image_url: draft.image_url.trim(),
    expiry_date: draft.expiry_date || null,
    modifiers: restaurant ? parseModifiersText(draft.modifiers_text) : modifiersOf(editing),
    ...(restaurant ? { raw_material: draft.raw_material } : {}),
    track_stock: !draft.made_to_order,
    created_at: editing?.created_at ?? now,
  };
  return { ok: true, payload };
}

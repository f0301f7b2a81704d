// The offers editor's fields, the rule they make (as sent and as it will be stored), and what it
// saves at today's prices.
import { amountMinor } from "../../domain/money";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import type { OfferKind, OfferListItem } from "../../domain/sales/offerTypes";
import { endsAtOf, lastDayOf, localDay, startsAtOf } from "./offerDays";
import type { ProductsById } from "./offerTexts";

export interface ComboDraftItem {
  product_id: string;
  qty: number;
}

export interface OfferDraft {
  kind: OfferKind;
  productId: string;
  priceMode: "price" | "percent";
  offerPrice: number;
  /** Shared by the price and invoice kinds. */
  percent: number;
  quantityMode: "pay" | "free";
  buy: number;
  pay: number;
  free: number;
  items: ComboDraftItem[];
  comboPrice: number;
  minTotal: number;
  invoiceMode: "percent" | "amount";
  amount: number;
  name: string;
  /** Until the owner types a name, it follows the automatic one. */
  nameTyped: boolean;
  firstDay: string;
  lastDay: string;
}

export function newDraft(today: string): OfferDraft {
  return {
    kind: "price",
    productId: "",
    priceMode: "price",
    offerPrice: 0,
    percent: 0,
    quantityMode: "pay",
    buy: 3,
    pay: 0,
    free: 1,
    items: [],
    comboPrice: 0,
    minTotal: 0,
    invoiceMode: "percent",
    amount: 0,
    name: "",
    nameTyped: false,
    firstDay: today,
    lastDay: "",
  };
}

/** The editor on an offer being replaced: its start day while it is still scheduled, else today. */
export function draftOf(offer: OfferListItem, today: string): OfferDraft {
  const rule = offer.rule as Record<string, unknown>;
  const has = (key: string) => rule[key] !== undefined && rule[key] !== null;
  const base = newDraft(today);
  return {
    ...base,
    kind: offer.kind as OfferKind,
    productId: String(rule.product_id ?? ""),
    priceMode: offer.kind === "price" && has("percent") ? "percent" : "price",
    offerPrice: readNumber(rule.price_minor) / 100,
    percent: readNumber(rule.percent),
    quantityMode: has("free_milli") ? "free" : "pay",
    buy: has("buy_milli") ? readNumber(rule.buy_milli) / 1000 : base.buy,
    pay: readNumber(rule.pay_minor) / 100,
    free: has("free_milli") ? readNumber(rule.free_milli) / 1000 : base.free,
    items: (Array.isArray(rule.items) ? rule.items : []).map(
      (item: { product_id?: unknown; qty_milli?: unknown }) => ({
        product_id: String(item.product_id ?? ""),
        qty: readNumber(item.qty_milli) / 1000,
      }),
    ),
    comboPrice: offer.kind === "combo" ? readNumber(rule.price_minor) / 100 : 0,
    minTotal: readNumber(rule.min_total_minor) / 100,
    invoiceMode: offer.kind === "invoice" && !has("percent") ? "amount" : "percent",
    amount: readNumber(rule.amount_minor) / 100,
    name: offer.name,
    nameTyped: true,
    firstDay: offer.state === "scheduled" ? localDay(new Date(offer.starts_at)) : today,
    lastDay: lastDayOf(offer.ends_at),
  };
}

/** The rule as the offers page sends it: pounds and units. */
export function inputRule(draft: OfferDraft): Record<string, unknown> {
  switch (draft.kind) {
    case "price":
      return draft.priceMode === "percent"
        ? { product_id: draft.productId, percent: draft.percent }
        : { product_id: draft.productId, price: draft.offerPrice };
    case "quantity":
      return draft.quantityMode === "free"
        ? { product_id: draft.productId, buy: draft.buy, free: draft.free }
        : { product_id: draft.productId, buy: draft.buy, pay: draft.pay };
    case "combo":
      return { items: draft.items.map((item) => ({ ...item })), price: draft.comboPrice };
    default:
      return draft.invoiceMode === "percent"
        ? { min_total: draft.minTotal, percent: draft.percent }
        : { min_total: draft.minTotal, amount: draft.amount };
  }
}

const minor = (pounds: number) => roundHalfUp(pounds * 100);
const milli = (units: number) => roundHalfUp(units * 1000);

/** The rule as the store will keep it, for the preview and the automatic name. */
export function storedRule(draft: OfferDraft): Record<string, unknown> {
  const rule = inputRule(draft);
  switch (draft.kind) {
    case "price":
      return "percent" in rule
        ? rule
        : { product_id: rule.product_id, price_minor: minor(draft.offerPrice) };
    case "quantity":
      return draft.quantityMode === "free"
        ? {
            product_id: draft.productId,
            buy_milli: milli(draft.buy),
            free_milli: milli(draft.free),
          }
        : { product_id: draft.productId, buy_milli: milli(draft.buy), pay_minor: minor(draft.pay) };
    case "combo":
      return {
        items: draft.items.map((item) => ({
          product_id: item.product_id,
          qty_milli: milli(item.qty),
        })),
        price_minor: minor(draft.comboPrice),
      };
    default:
      return draft.invoiceMode === "percent"
        ? { min_total_minor: minor(draft.minTotal), percent: draft.percent }
        : { min_total_minor: minor(draft.minTotal), amount_minor: minor(draft.amount) };
  }
}

export function isReady(draft: OfferDraft): boolean {
  if (draft.kind === "combo") return draft.items.length >= 2;
  if (draft.kind === "invoice") return true;
  return draft.productId !== "";
}

/**
 * What the combo's items cost together at today's prices, in pounds. An item too large to be
 * counted exactly (the store refuses it) counts as its plain product rather than breaking the editor.
 */
export function comboRegularPrice(
  items: readonly ComboDraftItem[],
  products: ProductsById,
): number {
  const regular = items.reduce((sum, item) => {
    const qtyMilli = milli(item.qty);
    const priceMinor = minor(readNumber(products.get(item.product_id)?.sell));
    const exact = Math.abs(qtyMilli * priceMinor) <= Number.MAX_SAFE_INTEGER;
    return sum + (exact ? amountMinor(qtyMilli, priceMinor) : (qtyMilli * priceMinor) / 1000);
  }, 0);
  return regular / 100;
}

/** Pounds saved on one use at today's prices (not asked for an invoice discount). */
export function savingToday(draft: OfferDraft, products: ProductsById): number {
  const price = (id: string) => readNumber(products.get(id)?.sell);
  if (draft.kind === "price") {
    const sell = price(draft.productId);
    return draft.priceMode === "percent" ? (sell * draft.percent) / 100 : sell - draft.offerPrice;
  }
  if (draft.kind === "quantity") {
    const sell = price(draft.productId);
    return draft.quantityMode === "free" ? sell * draft.free : sell * draft.buy - draft.pay;
  }
  if (draft.kind === "combo") return comboRegularPrice(draft.items, products) - draft.comboPrice;
  return 0;
}

/** The payload of `addOffer` (and, with the old id, `replaceOffer`). */
export function offerPayload(draft: OfferDraft, name: string, today: string) {
  return {
    kind: draft.kind,
    name,
    rule: inputRule(draft),
    starts_at: startsAtOf(draft.firstDay, today),
    ends_at: endsAtOf(draft.lastDay),
  };
}

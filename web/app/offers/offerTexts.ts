// How an offer reads on the offers page: its rule, its automatic name, its period, its labels.
import type { ProductRecord } from "../../backend/products/productRecords";
import { readNumber } from "../../domain/numbers";
import type { OfferKind, OfferListItem, OfferState } from "../../domain/sales/offerTypes";
import { formatMoney, formatNumber } from "../format/format";
import { dayText, lastDayOf, localDay } from "./offerDays";

export const OFFER_STATE_LABELS: Readonly<Record<OfferState, string>> = {
  active: "ساري",
  scheduled: "لم يبدأ بعد",
  ended: "انتهى",
  stopped: "أُوقف",
};

export function offerKindLabels(restaurant: boolean): Readonly<Record<OfferKind, string>> {
  return {
    price: "سعر عرض لصنف",
    quantity: "عرض كمية",
    combo: restaurant ? "وجبة بسعر واحد" : "مجموعة بسعر واحد",
    invoice: "خصم على الفاتورة",
  };
}

export type ProductsById = ReadonlyMap<string, ProductRecord>;

export function productsById(products: readonly ProductRecord[]): ProductsById {
  return new Map(products.map((product) => [product.id, product]));
}

type StoredRule = Record<string, unknown>;

const has = (rule: StoredRule, key: string) => rule[key] !== undefined && rule[key] !== null;
const pounds = (minor: unknown) => readNumber(minor) / 100;
const units = (milli: unknown) => readNumber(milli) / 1000;
const comboItems = (rule: StoredRule) =>
  (Array.isArray(rule.items) ? rule.items : []) as Array<{
    product_id?: unknown;
    qty_milli?: unknown;
  }>;

/** The rule in words; a product that no longer exists reads "صنف محذوف". */
export function offerRuleText(
  kind: string,
  rule: StoredRule,
  products: ProductsById,
  restaurant: boolean,
): string {
  const product = (id: unknown) => products.get(String(id ?? ""));
  const name = (id: unknown) => product(id)?.name ?? "صنف محذوف";
  if (kind === "price") {
    if (has(rule, "percent")) return `${name(rule.product_id)}: خصم ${formatNumber(rule.percent)}%`;
    const current = product(rule.product_id);
    const was = current ? ` بدل ${formatMoney(current.sell)}` : "";
    return `${name(rule.product_id)} بـ ${formatMoney(pounds(rule.price_minor))}${was}`;
  }
  if (kind === "quantity") {
    const buy = formatNumber(units(rule.buy_milli));
    if (has(rule, "free_milli"))
      return `اشترِ ${buy} ${name(rule.product_id)} وخذ ${formatNumber(units(rule.free_milli))} ببلاش`;
    return `${buy} ${name(rule.product_id)} بـ ${formatMoney(pounds(rule.pay_minor))}`;
  }
  if (kind === "combo") {
    const items = comboItems(rule).map((item) => {
      const qty = units(item.qty_milli);
      return qty === 1 ? name(item.product_id) : `${formatNumber(qty)} ${name(item.product_id)}`;
    });
    return `${restaurant ? "وجبة: " : "مجموعة: "}${items.join(" + ")} بـ ${formatMoney(pounds(rule.price_minor))}`;
  }
  const off = has(rule, "percent")
    ? `خصم ${formatNumber(rule.percent)}% على الفاتورة`
    : `خصم ${formatMoney(pounds(rule.amount_minor))} على الفاتورة`;
  const minimum = pounds(rule.min_total_minor);
  return minimum > 0 ? `${off} إذا بلغت ${formatMoney(minimum)}` : off;
}

/** The name an offer gets until the owner types one; a missing product reads "صنف". */
export function automaticName(
  kind: string,
  rule: StoredRule,
  products: ProductsById,
  restaurant: boolean,
): string {
  const name = (id: unknown) => products.get(String(id ?? ""))?.name ?? "صنف";
  if (kind === "price") {
    return has(rule, "percent")
      ? `${name(rule.product_id)} خصم ${formatNumber(rule.percent)}%`
      : `${name(rule.product_id)} بـ ${formatNumber(pounds(rule.price_minor))}`;
  }
  if (kind === "quantity") {
    const buy = formatNumber(units(rule.buy_milli));
    return has(rule, "free_milli")
      ? `${buy} ${name(rule.product_id)} + ${formatNumber(units(rule.free_milli))} ببلاش`
      : `${buy} ${name(rule.product_id)} بـ ${formatNumber(pounds(rule.pay_minor))}`;
  }
  if (kind === "combo") {
    const names = comboItems(rule).map((item) => name(item.product_id));
    return `${restaurant ? "وجبة " : "مجموعة "}${names.join(" + ")}`;
  }
  const off = has(rule, "percent")
    ? `خصم ${formatNumber(rule.percent)}%`
    : `خصم ${formatNumber(pounds(rule.amount_minor))}`;
  const minimum = pounds(rule.min_total_minor);
  return minimum > 0 ? `${off} فوق ${formatNumber(minimum)}` : off;
}

/** "من <day>", then when it stopped, or its last day, or that it runs until stopped. */
export function offerPeriodText(
  offer: Pick<OfferListItem, "starts_at" | "ends_at" | "stopped_at" | "state">,
): string {
  const from = `من ${dayText(localDay(new Date(offer.starts_at)))}`;
  if (offer.state === "stopped" && offer.stopped_at)
    return `${from}، وأُوقف ${dayText(localDay(new Date(offer.stopped_at)))}`;
  if (offer.ends_at) return `${from} حتى ${dayText(lastDayOf(offer.ends_at))}`;
  return `${from}، حتى توقفه`;
}

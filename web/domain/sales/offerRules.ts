/** Checks an offer rule (stored units) against the products it names, and keeps only its fields. */
import { plainObject } from "../json";
import { DomainError } from "../errors";
import { amountMinor } from "../money";
import type { ComboItem, OfferKind, OfferRule } from "./offerTypes";

/** A product an offer may name: it exists, is not archived and is not a raw material. */
export interface OfferProduct {
  id: string;
  name: string;
  price_minor: number;
}

export type OfferProductLookup = (productId: string) => OfferProduct | null;

type Input = Record<string, unknown>;

const invalid = (message: string) => new DomainError("INVALID_OFFER", message);
const noSaving = (message: string) => new DomainError("NO_SAVING", message);

const isPresent = (value: unknown) => value !== undefined && value !== null;
const isCount = (value: unknown, min: number): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= min;
const isPercent = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value > 0 && value <= 100;

function productNamed(productOf: OfferProductLookup, productId: unknown): OfferProduct {
  const product = typeof productId === "string" && productId ? productOf(productId) : null;
  if (!product) throw new DomainError("PRODUCT_NOT_FOUND", "الصنف غير موجود");
  return product;
}

/** The product ids a rule names, so the caller can look them up before validating. */
export function productIdsOfRule(rule: Input): string[] {
  const ids = typeof rule.product_id === "string" ? [rule.product_id] : [];
  if (Array.isArray(rule.items)) {
    for (const item of rule.items) {
      const id = plainObject(item).product_id;
      if (typeof id === "string") ids.push(id);
    }
  }
  return [...new Set(ids)];
}

function priceRule(rule: Input, productOf: OfferProductLookup): OfferRule {
  const product = productNamed(productOf, rule.product_id);
  if (isPresent(rule.percent)) {
    if (!isPercent(rule.percent)) throw invalid("اكتب سعر العرض أو نسبة خصم صحيحة");
    return { product_id: product.id, percent: rule.percent };
  }
  if (!isCount(rule.price_minor, 0)) throw invalid("اكتب سعر العرض أو نسبة خصم صحيحة");
  if (rule.price_minor >= product.price_minor)
    throw noSaving(`سعر العرض ليس أقل من سعر ${product.name} الآن`);
  return { product_id: product.id, price_minor: rule.price_minor };
}

function quantityRule(rule: Input, productOf: OfferProductLookup): OfferRule {
  const product = productNamed(productOf, rule.product_id);
  if (!isCount(rule.buy_milli, 1)) throw invalid("اكتب الكمية");
  if (isPresent(rule.free_milli)) {
    if (!isCount(rule.free_milli, 1)) throw invalid("اكتب كم يأخذ ببلاش");
    return { product_id: product.id, buy_milli: rule.buy_milli, free_milli: rule.free_milli };
  }
  if (!isCount(rule.pay_minor, 0)) throw invalid("اكتب سعر الكمية");
  if (rule.pay_minor >= amountMinor(rule.buy_milli, product.price_minor)) {
    throw noSaving(`سعر العرض ليس أقل من سعر الكمية نفسها من ${product.name} الآن`);
  }
  return { product_id: product.id, buy_milli: rule.buy_milli, pay_minor: rule.pay_minor };
}

function comboRule(rule: Input, productOf: OfferProductLookup): OfferRule {
  const items = (Array.isArray(rule.items) ? rule.items : []).map((item) =>
    plainObject<Input>(item),
  );
  const seen = new Set<string>();
  for (const { product_id } of items) {
    if (typeof product_id !== "string") continue;
    if (seen.has(product_id)) throw invalid("الصنف مكرر في المجموعة: اكتب كميته");
    seen.add(product_id);
  }
  if (items.length < 2) throw invalid("المجموعة صنفان على الأقل");
  let regular = 0;
  const stored: ComboItem[] = items.map((item) => {
    const product = productNamed(productOf, item.product_id);
    if (!isCount(item.qty_milli, 1)) throw invalid(`اكتب كمية ${product.name}`);
    regular += amountMinor(item.qty_milli, product.price_minor);
    return { product_id: product.id, qty_milli: item.qty_milli };
  });
  if (!isCount(rule.price_minor, 0)) throw invalid("اكتب سعر المجموعة");
  if (rule.price_minor >= regular) throw noSaving("سعر المجموعة ليس أقل من أسعار أصنافها الآن");
  return { items: stored, price_minor: rule.price_minor };
}

function invoiceRule(rule: Input): OfferRule {
  if (!isCount(rule.min_total_minor, 0)) throw invalid("اكتب أقل مبلغ للفاتورة");
  if (isPresent(rule.percent)) {
    if (!isPercent(rule.percent)) throw invalid("اكتب نسبة الخصم أو مبلغه");
    return { min_total_minor: rule.min_total_minor, percent: rule.percent };
  }
  if (!isCount(rule.amount_minor, 1)) throw invalid("اكتب نسبة الخصم أو مبلغه");
  return { min_total_minor: rule.min_total_minor, amount_minor: rule.amount_minor };
}

/** The rule as it is stored; a percentage offer is never tested for a saving. */
export function validateOfferRule(
  kind: OfferKind,
  rule: unknown,
  productOf: OfferProductLookup,
): OfferRule {
  const input = plainObject<Input>(rule);
  switch (kind) {
    case "price":
      return priceRule(input, productOf);
    case "quantity":
      return quantityRule(input, productOf);
    case "combo":
      return comboRule(input, productOf);
    case "invoice":
      return invoiceRule(input);
  }
}

/**
 * Turns a cart and the offers in force (oldest first) into applied offers. Shared by the sales
 * screen and the backend, so the discount a cashier sees is the one that gets stored. Malformed
 * rules give no saving; the evaluation never fails.
 */
import { plainObject } from "../json";
import { amountMinor } from "../money";
import { roundHalfUp } from "../numbers";
import type { AppliedOffer, OfferCartLine, OfferEvaluation } from "./offerTypes";

export interface EvaluableOffer {
  id: string;
  kind: string;
  name: string;
  rule: unknown;
}

type Rule = Record<string, unknown>;

/** A number from a rule, or NaN so that every comparison with it fails and the offer gives nothing. */
function ruleNumber(rule: Rule, key: string): number {
  const value = rule[key];
  return typeof value === "number" && Number.isFinite(value) ? value : Number.NaN;
}

function ruleText(rule: Rule, key: string): string {
  const value = rule[key];
  return typeof value === "string" ? value : "";
}

function ruleOf(offer: EvaluableOffer): Rule {
  return plainObject<Rule>(offer.rule);
}

class Stock {
  readonly remaining = new Map<string, number>();
  private readonly base = new Map<string, number>();

  add(productId: string, qtyMilli: number, baseMinor: number): void {
    this.remaining.set(productId, (this.remaining.get(productId) ?? 0) + qtyMilli);
    const price = Math.max(0, baseMinor);
    this.base.set(productId, Math.min(this.base.get(productId) ?? price, price));
  }

  left(productId: string): number {
    return this.remaining.get(productId) ?? 0;
  }

  baseOf(productId: string): number {
    return this.base.get(productId) ?? 0;
  }

  take(productId: string, qtyMilli: number): void {
    this.remaining.set(productId, this.left(productId) - qtyMilli);
  }
}

function applyCombos(offers: EvaluableOffer[], stock: Stock, applied: AppliedOffer[]): void {
  for (const offer of offers) {
    const rule = ruleOf(offer);
    const items = (Array.isArray(rule.items) ? rule.items : [])
      .map((item) => plainObject<Rule>(item))
      .map((item) => ({
        product_id: ruleText(item, "product_id"),
        qty_milli: ruleNumber(item, "qty_milli"),
      }))
      .filter((item) => item.qty_milli > 0);
    if (items.length === 0) continue;
    // A product listed twice needs both quantities from the same stock.
    const perSet = new Map<string, number>();
    for (const item of items)
      perSet.set(item.product_id, (perSet.get(item.product_id) ?? 0) + item.qty_milli);
    const sets = Math.min(...[...perSet].map(([id, qty]) => Math.floor(stock.left(id) / qty)));
    if (!(sets >= 1)) continue;
    const regular = items.reduce(
      (sum, item) => sum + amountMinor(item.qty_milli, stock.baseOf(item.product_id)),
      0,
    );
    const saving = regular - ruleNumber(rule, "price_minor");
    if (!(saving > 0)) continue;
    for (const [id, qty] of perSet) stock.take(id, sets * qty);
    applied.push(appliedOf(offer, sets * saving, [...perSet.keys()]));
  }
}

function applyQuantityDeals(offers: EvaluableOffer[], stock: Stock, applied: AppliedOffer[]): void {
  for (const offer of offers) {
    const rule = ruleOf(offer);
    const productId = ruleText(rule, "product_id");
    const buy = ruleNumber(rule, "buy_milli");
    if (!(buy > 0) || !(stock.left(productId) > 0)) continue;
    const freeGiven = ruleNumber(rule, "free_milli");
    const free = freeGiven > 0 ? freeGiven : 0;
    const group = buy + free;
    const groups = Math.floor(stock.left(productId) / group);
    if (groups < 1) continue;
    const base = stock.baseOf(productId);
    const saving =
      free > 0 ? amountMinor(free, base) : amountMinor(buy, base) - ruleNumber(rule, "pay_minor");
    if (!(saving > 0)) continue;
    stock.take(productId, groups * group);
    applied.push(appliedOf(offer, groups * saving, [productId]));
  }
}

function applyPriceOffers(offers: EvaluableOffer[], stock: Stock, applied: AppliedOffer[]): void {
  // Map order is the order in which each product first got a qualifying offer.
  const best = new Map<string, { offer: EvaluableOffer; cut: number }>();
  for (const offer of offers) {
    const rule = ruleOf(offer);
    const productId = ruleText(rule, "product_id");
    if (!(stock.left(productId) > 0)) continue;
    const base = stock.baseOf(productId);
    const percent = ruleNumber(rule, "percent");
    const cut = Math.min(
      base,
      percent > 0 ? roundHalfUp((base * percent) / 100) : base - ruleNumber(rule, "price_minor"),
    );
    if (!(cut > 0)) continue;
    const found = best.get(productId);
    if (!found || cut > found.cut) best.set(productId, { offer, cut });
  }
  for (const [productId, { offer, cut }] of best) {
    const amount = amountMinor(stock.left(productId), cut);
    stock.take(productId, stock.left(productId));
    if (amount > 0) applied.push(appliedOf(offer, amount, [productId]));
  }
}

function bestInvoiceOffer(offers: EvaluableOffer[], rest: number): AppliedOffer | null {
  let chosen: AppliedOffer | null = null;
  if (!(rest > 0)) return null;
  for (const offer of offers) {
    const rule = ruleOf(offer);
    const minimum =
      rule.min_total_minor === undefined || rule.min_total_minor === null
        ? 0
        : ruleNumber(rule, "min_total_minor");
    if (!(rest >= minimum)) continue;
    const percent = ruleNumber(rule, "percent");
    const amount = Math.min(
      rest,
      percent > 0 ? roundHalfUp((rest * percent) / 100) : ruleNumber(rule, "amount_minor"),
    );
    if (!(amount > 0)) continue;
    if (!chosen || amount > chosen.amount_minor) chosen = appliedOf(offer, amount, []);
  }
  return chosen;
}

function appliedOf(offer: EvaluableOffer, amount: number, productIds: string[]): AppliedOffer {
  return {
    id: offer.id,
    kind: offer.kind,
    name: offer.name,
    amount_minor: amount,
    product_ids: productIds,
  };
}

function sumOf(offers: readonly { amount_minor: number }[]): number {
  return offers.reduce((sum, offer) => sum + offer.amount_minor, 0);
}

/**
 * Offers never take more than they may (the subtotal, or what an invoice keeps of them): the
 * excess comes off the last ones, each dropped at 0.
 */
export function offersWithin<T extends { amount_minor: number }>(
  offers: readonly T[],
  limit: number,
): T[] {
  const kept = offers.map((offer) => ({ ...offer }));
  let excess = sumOf(kept) - Math.max(0, limit);
  while (excess > 0 && kept.length > 0) {
    const last = kept[kept.length - 1];
    const cut = Math.min(excess, last.amount_minor);
    last.amount_minor -= cut;
    excess -= cut;
    if (last.amount_minor <= 0) kept.pop();
  }
  return kept;
}

export function evaluateOffers(lines: OfferCartLine[], offers: EvaluableOffer[]): OfferEvaluation {
  const counted = lines.filter((line) => line.qty_milli > 0);
  const subtotal = counted.reduce(
    (sum, line) => sum + amountMinor(line.qty_milli, line.unit_minor),
    0,
  );
  const stock = new Stock();
  for (const line of counted) {
    if (line.product_id) stock.add(line.product_id, line.qty_milli, line.base_minor);
  }
  const ofKind = (kind: string) => offers.filter((offer) => offer.kind === kind);

  const applied: AppliedOffer[] = [];
  applyCombos(ofKind("combo"), stock, applied);
  applyQuantityDeals(ofKind("quantity"), stock, applied);
  applyPriceOffers(ofKind("price"), stock, applied);
  const rest = subtotal - Math.min(sumOf(applied), subtotal);
  const invoiceOffer = bestInvoiceOffer(ofKind("invoice"), rest);
  if (invoiceOffer) applied.push(invoiceOffer);

  const capped = offersWithin(applied, subtotal);
  return { applied: capped, total_minor: sumOf(capped) };
}

/** Pound prices derived from dollar prices at the shop's exchange rate. */
import { costFromDollars, sellFromDollars } from "./money";
import { readNumber } from "./numbers";

export interface DollarPricing {
  /** Pounds per dollar; null when the shop sets no rate above 1. */
  rate: number | null;
  /** Rounding step of sale prices in whole pounds; 0 for none. */
  step: number;
}

export interface DollarPrices {
  dollar_price?: unknown;
  dollar_buy?: unknown;
}

export function dollarPricing(
  shop: { exchange_rate?: unknown; price_rounding_step?: unknown } | null | undefined,
): DollarPricing {
  const rate = readNumber(shop?.exchange_rate);
  return { rate: rate > 1 ? rate : null, step: Math.max(0, readNumber(shop?.price_rounding_step)) };
}

/**
 * The prices with `sell` and `buy` replaced by those the dollar prices give. Without a rate, or
 * for a dollar price that is not above 0, the pound price given stands.
 */
export function applyDollarPrices<T extends object>(
  prices: T,
  dollars: DollarPrices,
  pricing: DollarPricing,
): T & { sell?: unknown; buy?: unknown } {
  const applied: T & { sell?: unknown; buy?: unknown } = { ...prices };
  if (pricing.rate === null) return applied;
  const dollarSell = readNumber(dollars.dollar_price);
  const dollarBuy = readNumber(dollars.dollar_buy);
  if (dollarSell > 0) applied.sell = sellFromDollars(dollarSell, pricing.rate, pricing.step);
  if (dollarBuy > 0) applied.buy = costFromDollars(dollarBuy, pricing.rate);
  return applied;
}

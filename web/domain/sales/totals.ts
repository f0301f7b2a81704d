/** Invoice totals in stored units, and the sales screen's cart totals in pounds. */
import { DomainError } from "../errors";
import { amountMinor, round2 } from "../money";
import { readNumber, roundHalfUp } from "../numbers";

export interface InvoiceTotals {
  sub_total_minor: number;
  discount_minor: number;
  vat_minor: number;
  rounding_minor: number;
  total_minor: number;
  profit_minor: number;
}

export interface TotalsLine {
  qty_milli: unknown;
  unit_price_minor: unknown;
  unit_cost_minor?: unknown;
}

export interface TotalsOptions {
  discount_minor?: unknown;
  vat_rate_pct?: unknown;
  rounding_step_minor?: unknown;
}

export interface CartTotals {
  sub_total: number;
  disc_pct: number;
  disc_amt: number;
  vat_rate: number;
  vat_amt: number;
  total: number;
}

export interface CartItem {
  price?: unknown;
  qty?: unknown;
  buy?: unknown;
}

function clamp(n: number, low: number, high: number): number {
  return Math.min(Math.max(n, low), high);
}

/** Each line is rounded by itself before summing; the discount comes off before VAT. */
export function invoiceTotals(
  lines: readonly TotalsLine[],
  options: TotalsOptions = {},
): InvoiceTotals {
  let subTotal = 0;
  let lineCost = 0;
  for (const line of lines) {
    subTotal += amountMinor(line.qty_milli, line.unit_price_minor);
    lineCost += amountMinor(line.qty_milli, line.unit_cost_minor);
  }
  const discount = clamp(roundHalfUp(readNumber(options.discount_minor)), 0, subTotal);
  const afterDiscount = subTotal - discount;
  const vat = roundHalfUp(afterDiscount * (readNumber(options.vat_rate_pct) / 100));
  const beforeRounding = afterDiscount + vat;
  const step = Math.max(0, roundHalfUp(readNumber(options.rounding_step_minor)));
  const total =
    step > 0 && beforeRounding > 0 ? Math.ceil(beforeRounding / step) * step : beforeRounding;
  const rounding = total - beforeRounding;
  const totals: InvoiceTotals = {
    sub_total_minor: subTotal,
    discount_minor: discount,
    vat_minor: vat,
    rounding_minor: rounding,
    total_minor: total,
    profit_minor: afterDiscount - lineCost + rounding,
  };
  // Sums of many huge lines or an absurd VAT rate must not reach the books as inexact numbers.
  if (!Object.values(totals).every(Number.isSafeInteger)) {
    throw new DomainError("INVALID_PRICE", "سعر غير صحيح");
  }
  return totals;
}

/** Totals as the sales screen shows them: unrounded until the end, then to 2 decimals. */
export function cartTotals(
  items: readonly CartItem[],
  discount: unknown = 0,
  vatRate: unknown = 0,
): CartTotals {
  const sum = items.reduce((acc, item) => acc + readNumber(item.price) * readNumber(item.qty), 0);
  const discountTaken = clamp(readNumber(discount), 0, sum);
  const afterDiscount = sum - discountTaken;
  const rate = readNumber(vatRate);
  const vat = afterDiscount * (rate / 100);
  return {
    sub_total: round2(sum),
    disc_pct: 0,
    disc_amt: round2(discountTaken),
    vat_rate: rate,
    vat_amt: round2(vat),
    total: round2(afterDiscount + vat),
  };
}

/** Profit of the cart lines in pounds, before discounts. */
export function cartProfit(items: readonly CartItem[]): number {
  return round2(
    items.reduce(
      (acc, item) => acc + (readNumber(item.price) - readNumber(item.buy)) * readNumber(item.qty),
      0,
    ),
  );
}

/** Invoice totals in stored units: what posting stores and what the sales screen shows. */
import { DomainError } from "../errors";
import { amountMinor } from "../money";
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

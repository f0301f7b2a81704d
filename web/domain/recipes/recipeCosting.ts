/** What a recipe costs per unit, the price a markup asks for, and the markup a price gives. */
import { DomainError } from "../errors";
import { roundHalfUp } from "../numbers";

export const MAX_RECIPE_LINES = 60;
/** Largest yield or line quantity, in thousandths. */
export const MAX_RECIPE_MILLI = 1_000_000_000;
export const MAX_MARKUP_PCT = 10_000;

export interface CostLine {
  qty_milli: number;
  unit_cost_minor: number;
}

const ONE_POUND_MINOR = 100;

function tooLarge(): never {
  throw new DomainError("TOO_LARGE", "أرقام الوصفة كبيرة جدًا");
}

export function invalidYield(): never {
  throw new DomainError("INVALID_YIELD", "اكتب كمية صحيحة لما تكفيه الوصفة");
}

/** round(Σ qty_milli × unit_cost_minor ÷ yield_milli), in hundredths per unit of the product. */
export function costPerUnit(lines: readonly CostLine[], yieldMilli: number): number {
  if (!Number.isInteger(yieldMilli) || yieldMilli <= 0) invalidYield();
  let sum = 0;
  for (const line of lines) {
    const amount = line.qty_milli * line.unit_cost_minor;
    if (!Number.isSafeInteger(amount)) tooLarge();
    sum += amount;
    if (!Number.isSafeInteger(sum)) tooLarge();
  }
  return roundHalfUp(sum / yieldMilli);
}

/** The cost with the markup on top, rounded up to the step (whole pounds without one). */
export function suggestedPrice(
  costMinor: number,
  markupPct: number | null,
  stepMinor?: number | null,
): number {
  if (!(costMinor > 0) || markupPct === null || !(markupPct >= 0)) return 0;
  const roundedStep = stepMinor != null && stepMinor > 0 ? roundHalfUp(stepMinor) : 0;
  // A step below half a hundredth rounds to nothing, so it counts as no step.
  const step = roundedStep > 0 ? roundedStep : ONE_POUND_MINOR;
  const p = costMinor * (100 + roundHalfUp(markupPct));
  if (!Number.isSafeInteger(p)) tooLarge();
  return Math.ceil(p / (100 * step)) * step;
}

/** The profit over cost in whole percent; null without a cost to measure it against. */
export function markupPct(costMinor: number, priceMinor: number): number | null {
  if (!(costMinor > 0)) return null;
  return roundHalfUp(((priceMinor - costMinor) * 100) / costMinor);
}

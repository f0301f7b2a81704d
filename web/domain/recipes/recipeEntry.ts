/** How the recipes page takes quantities and purchase prices, and names a price's unit. */
import { roundHalfUp } from "../numbers";

export interface QtyUnit {
  /** The unit the quantity is typed in. */
  label: string;
  /** How many of it make one of the ingredient's own unit. */
  perUnit: number;
  step: number;
}

/** Kilos are typed in grams and litres in millilitres; anything else in itself. */
export function recipeQtyUnit(unit: string | null | undefined): QtyUnit {
  if (unit === "كيلو") return { label: "غرام", perUnit: 1000, step: 1 };
  if (unit === "لتر") return { label: "مل", perUnit: 1000, step: 1 };
  return { label: unit || "قطعة", perUnit: 1, step: 0.25 };
}

/** Thousandths of the ingredient's unit for a quantity typed in the entry unit. */
export function enteredQtyMilli(entered: number, unit: QtyUnit): number {
  return roundHalfUp((entered / unit.perUnit) * 1000);
}

export function perUnitLabel(unit: string | null | undefined): string {
  if (unit === "كيلو") return "للكيلو";
  if (unit === "لتر") return "للتر";
  return `لـ${unit || "القطعة"}`;
}

export type PurchaseCurrency = "syp" | "usd";

export interface PurchaseFields {
  qty: number;
  price: number;
  currency: PurchaseCurrency;
}

/** The price of one unit from what was paid for a quantity; null until both are above 0. */
export function unitCostFromPurchase(
  purchase: PurchaseFields,
): { buy: number } | { dollar_buy: number } | null {
  if (!(purchase.qty > 0) || !(purchase.price > 0)) return null;
  const each = purchase.price / purchase.qty;
  if (purchase.currency === "usd") return { dollar_buy: roundHalfUp(each * 10_000) / 10_000 };
  return { buy: roundHalfUp(each) };
}

/**
 * How far a typed number may go. Stored money is hundredths and quantities thousandths, and a
 * line's amount is their product, which must stay below 2^53 to be counted exactly: with a line
 * worth at most MAX_LINE_AMOUNT pounds the product stays below 10^15.
 */

/** Pounds: any one price, cost or amount (eleven digits; a scanned barcode is thirteen). */
export const MAX_AMOUNT = 10_000_000_000;
/** Pounds: a line's quantity × its unit price or cost. */
export const MAX_LINE_AMOUNT = 10_000_000_000;
/** Units: a line's or a product's quantity (the recipe's own bound on a yield and a line). */
export const MAX_QTY = 1_000_000;
/** Dollars: a product's dollar price or cost. */
export const MAX_DOLLARS = 1_000_000;
/** Pounds for one dollar. */
export const MAX_EXCHANGE_RATE = 10_000_000;
/** A discount or offer percentage. */
export const MAX_PERCENT = 100;

const floorTo = (n: number, decimals: number) => Math.floor(n * 10 ** decimals) / 10 ** decimals;

/** The largest quantity a line may take at this unit price. */
export function maxQtyAt(unitPrice: number): number {
  if (!(unitPrice > 0)) return MAX_QTY;
  return Math.min(MAX_QTY, floorTo(MAX_LINE_AMOUNT / unitPrice, 3));
}

/** The largest unit price a line may take at this quantity. */
export function maxPriceAt(qty: number): number {
  if (!(qty > 0)) return MAX_AMOUNT;
  return Math.min(MAX_AMOUNT, floorTo(MAX_LINE_AMOUNT / qty, 2));
}

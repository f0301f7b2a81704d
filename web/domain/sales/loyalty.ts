/** Loyalty of a named customer, earned by the stored invoice and never taken from a screen's figures. */

/** One point for every full 1,000 pounds of a sale's total. */
export const POUNDS_PER_POINT = 1000;

/** Points a posted sale earns; a credit sale earns none. */
export function loyaltyPoints(totalMinor: number, payment: string): number {
  if (payment === "debt" || !(totalMinor > 0)) return 0;
  return Math.floor(totalMinor / (POUNDS_PER_POINT * 100));
}

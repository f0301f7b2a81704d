/** The cash drawer's words for a count's difference (counted − expected, in hundredths). */
const POUNDS = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

export function differenceReason(differenceMinor: number): string {
  if (differenceMinor === 0) return "مطابق";
  const pounds = POUNDS.format(Math.abs(differenceMinor) / 100);
  return differenceMinor < 0 ? `عجز ${pounds}` : `زيادة ${pounds}`;
}

/**
 * How long an order has waited, in whole minutes, as the kitchen and the waiter's tables say it:
 * under a minute it has just come ("الآن"), on every screen alike.
 */
export function waitedText(minutes: number, { since = false } = {}): string {
  if (minutes < 1) return "الآن";
  return since ? `منذ ${minutes} د` : `${minutes} د`;
}

/** Linked till n numbers its invoices from n × DEVICE_NUMBER_SPAN + 1001. */
export const DEVICE_NUMBER_SPAN = 10_000_000;

/** Which till issued an invoice number (0 for the main till). */
export function deviceNoOf(invoiceNumber: number): number {
  return Math.floor(invoiceNumber / DEVICE_NUMBER_SPAN);
}

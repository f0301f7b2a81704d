// A receipt code scanned on another page, waiting for the sales screen to open its invoice.
let pendingInvoiceCode = "";

export function setPendingInvoiceCode(code: string): void {
  pendingInvoiceCode = code;
}

/** Answers the waiting code once and empties the slot. */
export function takePendingInvoiceCode(): string {
  const code = pendingInvoiceCode;
  pendingInvoiceCode = "";
  return code;
}

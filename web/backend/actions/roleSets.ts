/** The actions a user who is not the owner may run; also all a linked till may send to the main till. */
export const CASHIER_ACTIONS: ReadonlySet<string> = new Set([
  "getProducts",
  "getShop",
  "getClients",
  "getInvoices",
  "getInvoice",
  "listInvoices",
  "getDebtTxns",
  "getClientStatement",
  "getExpenses",
  "getStaff",
  "getRawMaterials",
  "getMerchants",
  "completeSaleFast",
  "insertClient",
  "incInvCounter",
  "amendInvoice",
  "getHeldCarts",
  "holdCart",
  "resumeHeldCart",
  "deleteHeldCart",
  "getTableOrders",
  "sendTableOrder",
  "findInvoiceByBarcode",
  "getActiveOffers",
]);

/** The actions a linked till always runs on its own database. */
export const TILL_LOCAL_ACTIONS: ReadonlySet<string> = new Set([
  "getHeldCarts",
  "holdCart",
  "resumeHeldCart",
  "deleteHeldCart",
  "incInvCounter",
  "getActiveOffers",
]);

/** The reads a linked till answers from its own copy when the main till cannot be reached. */
export const OFFLINE_READ_ACTIONS: ReadonlySet<string> = new Set([
  "getProducts",
  "getShop",
  "getClients",
  "getDebtTxns",
  "getInvoices",
  "getInvoice",
  "listInvoices",
  "findInvoiceByBarcode",
  "getClientStatement",
  "getExpenses",
  "getStaff",
  "getRawMaterials",
  "getMerchants",
]);

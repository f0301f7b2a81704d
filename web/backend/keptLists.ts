// The long lists every sign-in loads (the catalogue, the clients, the debt movements), read while
// the main queue is idle: the data load after the next sign-in answers them from memory instead
// of reading megabytes while the cashier waits.
import type { DbHandle } from "../storage/dbHandle.types";
import { trackedList } from "../storage/trackedList";
import { trackDayInvoices } from "./invoices/dayInvoiceList";
import { CLIENT_LIST, DEBT_LIST, listClients, listDebtTxns } from "./clients/clientLists";
import { listProducts, PRODUCT_LIST } from "./products/productList";

/**
 * Sets the lists' change tracking up as the database opens (the day's invoices too, kept from
 * the first data load on): a sign-in before the idle reading then sends the catalogue's read
 * first instead of a row of set-up statements.
 */
export async function trackKeptLists(db: DbHandle): Promise<void> {
  await trackedList(db, PRODUCT_LIST).track();
  await trackedList(db, CLIENT_LIST).track();
  await trackedList(db, DEBT_LIST).track();
  await trackDayInvoices(db);
}

export async function readKeptLists(db: DbHandle): Promise<void> {
  await listProducts(db);
  await listClients(db);
  await listDebtTxns(db);
}

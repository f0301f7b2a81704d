// The long lists every sign-in loads (the catalogue, the clients, the debt movements), read while
// the main queue is idle: the data load after the next sign-in answers them from memory instead
// of reading megabytes while the cashier waits.
import type { DbHandle } from "../storage/dbHandle.types";
import { listClients, listDebtTxns } from "./clients/clientLists";
import { listProducts } from "./products/productList";

export async function readKeptLists(db: DbHandle): Promise<void> {
  await listProducts(db);
  await listClients(db);
  await listDebtTxns(db);
}

// The catalogue as `getProducts` answers it, kept per open database and brought up to date from
// the products (and recipes, which set `has_recipe`) changed since the last answer.
import { changeTriggers, trackedList, type TrackedListSpec } from "../../storage/trackedList";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  PRODUCT_RECORD_SELECT,
  productForUi,
  type ProductRecord,
  type ProductRow,
} from "./productRecords";

const CHANGES = "dafrel_changed_products";
const ORDER = "ORDER BY p.created_at, p.rowid";

export const PRODUCT_LIST: TrackedListSpec<ProductRow, ProductRecord> = {
  changes: CHANGES,
  keyType: "TEXT",
  triggers: [
    ...changeTriggers(CHANGES, "products", "id"),
    ...changeTriggers(CHANGES, "recipes", "product_id"),
  ],
  selectAll: `${PRODUCT_RECORD_SELECT} WHERE p.archived = 0 ${ORDER}`,
  selectChanged: `${PRODUCT_RECORD_SELECT} WHERE p.archived = 0 AND p.id IN (SELECT value FROM json_each(?1)) ${ORDER}`,
  keyOf: (row) => row.id,
  orderOf: (row) => ({ at: row.created_at, seq: row.list_seq ?? 0 }),
  record: productForUi,
};

/** The products not archived, oldest first, as a full read answers them. */
export function listProducts(db: DbHandle): Promise<ProductRecord[]> {
  return trackedList(db, PRODUCT_LIST).read();
}

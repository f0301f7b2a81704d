/**
 * The tables for a waiter's phone that polls them: the open orders the first time, then only the
 * orders changed since the mark of its last answer (opened, added to, paid or cancelled), in the
 * order they changed, with the table count.
 */
import { listSince, type ChangeLogSpec } from "../../storage/changeLog";
import type { DbHandle } from "../../storage/dbHandle.types";
import {
  openTableOrders,
  tableOrderFromRow,
  type TableOrder,
  type TableOrderRow,
} from "./tableOrderRecords";

export const TABLE_CHANGES: ChangeLogSpec = {
  log: "dafrel_table_changes",
  table: "table_orders",
  key: "id",
};

export interface TableChanges {
  mark: string;
  /** True: `orders` are all the open orders; false: the orders changed since the mark, oldest change first. */
  full: boolean;
  table_count: number;
  orders: TableOrder[];
}

const CHANGED_ORDERS = `SELECT t.* FROM temp.${TABLE_CHANGES.log} c
     JOIN table_orders t ON t.id = c.key
     WHERE c.seq > ?
     ORDER BY c.seq`;

export async function tableOrderChanges(
  db: DbHandle,
  count: number,
  mark: unknown,
): Promise<TableChanges> {
  const list = await listSince(db, TABLE_CHANGES, mark, {
    whole: () => openTableOrders(db),
    changed: async (after) =>
      (await db.all<TableOrderRow>(CHANGED_ORDERS, [after])).map(tableOrderFromRow),
  });
  return { mark: list.mark, full: list.full, table_count: count, orders: list.items };
}

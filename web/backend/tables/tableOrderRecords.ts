/** Table order rows and the `TableOrder` answered to screens and waiter devices. */
import { tableItemsTotal } from "../../domain/tables/roundLines";
import type { DbHandle } from "../../storage/dbHandle.types";
import { parseStoredJson } from "../../domain/json";

export type TableOrderStatus = "open" | "paid" | "cancelled";

export interface TableOrderRow {
  [column: string]: unknown;
  id: string;
  table_no: number;
  status: TableOrderStatus;
  order_no: number | null;
  items_json: string;
  rounds: number;
  version: number;
  device_id: string | null;
  invoice_id: string | null;
  created_at: string;
  updated_at: string;
}

export interface TableOrder {
  id: string;
  table_no: number;
  status: TableOrderStatus;
  order_no: number | null;
  /** Cart lines (`CartLine`) as stored. */
  items: unknown[];
  rounds: number;
  version: number;
  /** Pounds, each line rounded to hundredths before summing. */
  total: number;
  device_id: string | null;
  invoice_id: string | null;
  created_at: string;
  updated_at: string;
}

export function orderItems(row: Pick<TableOrderRow, "items_json">): unknown[] {
  const items = parseStoredJson(row.items_json);
  return Array.isArray(items) ? items : [];
}

export function tableOrderFromRow(row: TableOrderRow): TableOrder {
  const items = orderItems(row);
  return {
    id: row.id,
    table_no: Number(row.table_no),
    status: row.status,
    order_no: row.order_no ?? null,
    items,
    rounds: Number(row.rounds),
    version: Number(row.version),
    total: tableItemsTotal(items),
    device_id: row.device_id ?? null,
    invoice_id: row.invoice_id ?? null,
    created_at: row.created_at,
    updated_at: row.updated_at,
  };
}

export async function getTableOrderRow(db: DbHandle, id: string): Promise<TableOrderRow | null> {
  const [row] = await db.all<TableOrderRow>("SELECT * FROM table_orders WHERE id = ?", [id]);
  return row ?? null;
}

export async function getTableOrder(db: DbHandle, id: string): Promise<TableOrder | null> {
  const row = await getTableOrderRow(db, id);
  return row ? tableOrderFromRow(row) : null;
}

/** The action `getTableOrders`. */
export async function openTableOrders(db: DbHandle): Promise<TableOrder[]> {
  const rows = await db.all<TableOrderRow>(
    "SELECT * FROM table_orders WHERE status = 'open' ORDER BY table_no",
  );
  return rows.map(tableOrderFromRow);
}

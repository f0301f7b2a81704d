/** Kitchen ticket rows and the ticket as screens and tablets receive it. */
import type { KitchenItem } from "../../domain/kitchen/kitchenItems";
import { parseStoredJson } from "../../domain/json";

export type KitchenStatus = "new" | "ready" | "cancelled";

export interface KitchenTicketRow {
  [column: string]: unknown;
  order_key: string;
  invoice_id: string;
  order_no: number | null;
  order_type: string | null;
  items_json: string;
  status: KitchenStatus;
  amended: number;
  table_no: number | null;
  round: number | null;
  created_at: string;
  updated_at: string;
}

export interface KitchenTicket {
  key: string;
  invoice_id: string;
  order_no: number | null;
  order_type: string | null;
  items: KitchenItem[];
  status: KitchenStatus;
  amended: boolean;
  table_no: number | null;
  round: number | null;
  created_at: string;
  updated_at: string;
}

export function ticketFromRow(row: KitchenTicketRow): KitchenTicket {
  const items = parseStoredJson(row.items_json);
  return {
    key: row.order_key,
    invoice_id: row.invoice_id,
    order_no: row.order_no ?? null,
    order_type: row.order_type ?? null,
    items: Array.isArray(items) ? (items as KitchenItem[]) : [],
    status: row.status,
    amended: Boolean(row.amended),
    table_no: row.table_no ?? null,
    round: row.round ?? null,
    created_at: row.created_at,
    updated_at: row.updated_at,
  };
}

// What the cash desk answers the waiter's device.
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import type {
  TableSlot,
  WaiterMenu as TillMenu,
  WaiterMenuProduct,
} from "../../backend/tables/waiterMenu";

export type { TableOrder, TableSlot, WaiterMenuProduct };

/** The menu with the till's clock at the moment it answered. */
export type WaiterMenu = TillMenu & { now?: string };

export interface SentRoundAnswer {
  order: TableOrder | null;
  round: number;
  duplicate: boolean;
}

// What the cash desk answers the waiter's device.
import type { TableOrder } from "../../backend/tables/tableOrderRecords";
import type { TableSlot, WaiterMenu, WaiterMenuProduct } from "../../backend/tables/waiterMenu";

export type { TableOrder, TableSlot, WaiterMenu, WaiterMenuProduct };

export interface SentRoundAnswer {
  order: TableOrder | null;
  round: number;
  duplicate: boolean;
}

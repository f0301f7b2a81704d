/**
 * A waiter phone's tables kept from the till's answers: a whole answer gives the open orders; an
 * answer of changes, in the order they happened, opens or replaces a table's order, and frees the
 * table of an order paid or cancelled, so the result is what a whole read would give.
 */

export interface PolledOrder {
  id: string;
  table_no: number;
  status: string;
}

export interface TableListAnswer<T extends PolledOrder> {
  mark: string;
  full: boolean;
  table_count: number;
  orders: T[];
}

/** The open orders after the answer, by table number (tables beyond the count included). */
export function mergeOpenOrders<T extends PolledOrder>(
  open: readonly T[],
  answer: TableListAnswer<T>,
): T[] {
  const byTable = new Map<number, T>(
    answer.full ? [] : open.map((order) => [order.table_no, order]),
  );
  for (const order of answer.orders) {
    if (order.status === "open") byTable.set(order.table_no, order);
    else if (byTable.get(order.table_no)?.id === order.id) byTable.delete(order.table_no);
  }
  return [...byTable.values()].sort((a, b) => a.table_no - b.table_no);
}

/** Every table from 1 to the count with its open order, as the till lists them. */
export function tableSlots<T extends PolledOrder>(
  open: readonly T[],
  count: number,
): { no: number; order: T | null }[] {
  const byTable = new Map(open.map((order) => [order.table_no, order]));
  return Array.from({ length: count }, (_, index) => ({
    no: index + 1,
    order: byTable.get(index + 1) ?? null,
  }));
}

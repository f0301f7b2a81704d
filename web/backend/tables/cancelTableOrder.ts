import { writeAudit } from "../audit/auditLog";
import type { DbHandle } from "../../storage/dbHandle.types";
import { cancelInvoiceTickets } from "../kitchen/kitchenTickets";
import { numberOrNull } from "../../domain/numbers";
import { tableChanged, tableClosed } from "./tablePayment";
import { getTableOrder } from "./tableOrderRecords";

/**
 * The action `cancelTableOrder`: the open order and every ticket of its rounds are cancelled.
 * Like a payment, only the version the desk looked at may be cancelled, so a round a waiter sent
 * since is never thrown away unseen.
 */
export async function cancelOpenTableOrder(
  db: DbHandle,
  id: string,
  version: unknown,
  userId: string,
  now: string,
): Promise<{ id: string; table_no: number }> {
  return db.transaction(async () => {
    const order = await getTableOrder(db, id);
    if (!order || order.status !== "open") throw tableClosed();
    if (numberOrNull(version) !== order.version) throw tableChanged(order, "ألغِها");
    await db.run(
      "UPDATE table_orders SET status = 'cancelled', version = version + 1, updated_at = ? WHERE id = ?",
      [now, id],
    );
    await cancelInvoiceTickets(db, id, now);
    await writeAudit(db, "table_cancel", "table_order", id, userId, now, {
      table_no: order.table_no,
      order_no: order.order_no,
      total: order.total,
      rounds: order.rounds,
    });
    return { id, table_no: order.table_no };
  });
}

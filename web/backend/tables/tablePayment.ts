/** Paying a table order as a sale: only the version the cashier looked at may be paid. */
import { DomainError } from "../../domain/errors";
import { readNumber } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { getTableOrder, type TableOrder } from "./tableOrderRecords";

export function tableClosed(): DomainError {
  return new DomainError("TABLE_CLOSED", "هذه الطاولة دُفعت أو أُلغيت");
}

export async function checkTableOrderForPayment(
  db: DbHandle,
  id: string,
  version: unknown,
): Promise<TableOrder> {
  const order = await getTableOrder(db, id);
  if (!order || order.status !== "open") throw tableClosed();
  if (readNumber(version) !== order.version) throw tableChanged(order, "ادفع");
  return order;
}

/** A round came after the version the desk looked at; `then` is what the desk was doing. */
export function tableChanged(order: TableOrder, then: string): DomainError {
  return new DomainError(
    "TABLE_CHANGED",
    `أرسل الويتر طلبًا جديدًا لطاولة ${order.table_no}. افتحها من جديد وراجعها ثم ${then}`,
  );
}

export async function markTableOrderPaid(
  db: DbHandle,
  orderId: string,
  invoiceId: string,
  now: string,
): Promise<void> {
  await db.run(
    "UPDATE table_orders SET status = 'paid', invoice_id = ?, version = version + 1, updated_at = ? WHERE id = ? AND status = 'open'",
    [invoiceId, now, orderId],
  );
}

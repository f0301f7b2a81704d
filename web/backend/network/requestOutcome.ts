// What became of a linked till's change whose answer the till never got, found by the request's
// id: the sale's invoice id, the amendment's request id, the round's request id, the client's id.
// It answers the same data the action would have answered, or `found: false` when the main till
// never carried it out, with what the main till holds now of the table or invoice the change was
// about. A request still on its way (its last bytes held up on the network) is refused once it
// arrives, so "never made" stays true.
import { DomainError } from "../../domain/errors";
import type { DbHandle } from "../../storage/dbHandle.types";
import { clientRecord } from "../clients/clientActions";
import { amendmentByRequest } from "../invoiceChanges/amendmentByRequest";
import { loadInvoice } from "../invoices/invoiceQueries";
import { getTableOrder } from "../tables/tableOrderRecords";
import { recordUnmade } from "./unmadeRequests";

/** What the main till holds of the table or invoice a change that was never made was about. */
export interface HeldNow {
  /** The table order the payment was for. */
  table?: {
    status: string;
    /** The invoice that paid it, when it was paid. */
    invoice?: { id: string; number: number; total: number };
  };
  /** The invoice the amendment was for. */
  invoice?: { status: string; number: number };
}

export type RequestOutcome = { found: boolean; data?: unknown; held?: HeldNow };

export interface OutcomeQuestion {
  action?: unknown;
  request_id?: unknown;
  invoice_id?: unknown;
  table_order_id?: unknown;
}

/** Who asks: the till's signed-in user, checked as for its database actions. */
export interface OutcomeAsker {
  user_id: string;
  device_no: number;
  now: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

async function round(db: DbHandle, requestId: string): Promise<RequestOutcome | null> {
  const [row] = await db.all<{ order_id: string; round: number }>(
    "SELECT order_id, round FROM table_order_requests WHERE request_id = ?",
    [requestId],
  );
  if (!row) return null;
  const order = await getTableOrder(db, row.order_id);
  return { found: true, data: { order, round: row.round, duplicate: true } };
}

async function madeOutcome(
  db: DbHandle,
  action: string,
  id: string,
  question: OutcomeQuestion,
): Promise<RequestOutcome | null> {
  switch (action) {
    case "completeSaleFast": {
      const invoice = await loadInvoice(db, id);
      return invoice && { found: true, data: { ok: true, duplicate: true, invoice } };
    }
    case "amendInvoice": {
      const amended = await amendmentByRequest(db, text(question.invoice_id), id);
      return amended && { found: true, data: amended };
    }
    case "sendTableOrder":
      return round(db, id);
    case "insertClient": {
      const [known] = await db.all("SELECT 1 AS one FROM clients WHERE id = ?", [id]);
      return known ? { found: true, data: await clientRecord(db, id) } : null;
    }
    default:
      throw new DomainError("UNKNOWN_OP", "عملية غير معروفة");
  }
}

// Paid by another till, cancelled, or amended by someone else meanwhile: the till's words follow.
async function heldNow(db: DbHandle, question: OutcomeQuestion): Promise<HeldNow | undefined> {
  const orderId = text(question.table_order_id);
  if (orderId) {
    const order = await getTableOrder(db, orderId);
    if (!order) return undefined;
    const paidBy = order.invoice_id ? await loadInvoice(db, order.invoice_id) : null;
    return {
      table: {
        status: order.status,
        ...(paidBy
          ? { invoice: { id: paidBy.id, number: paidBy.number, total: paidBy.total } }
          : {}),
      },
    };
  }
  const invoiceId = text(question.invoice_id);
  if (invoiceId) {
    const invoice = await loadInvoice(db, invoiceId);
    return invoice ? { invoice: { status: invoice.status, number: invoice.number } } : undefined;
  }
  return undefined;
}

export async function requestOutcome(
  db: DbHandle,
  question: OutcomeQuestion,
  asker: OutcomeAsker,
): Promise<RequestOutcome> {
  const id = text(question.request_id);
  const action = text(question.action);
  return db.transaction(async () => {
    const made = await madeOutcome(db, action, id, question);
    if (made) return made;
    if (!id) return { found: false };
    await recordUnmade(db, { request_id: id, action, ...asker });
    const held = await heldNow(db, question);
    return held ? { found: false, held } : { found: false };
  });
}

/**
 * Database actions on a linked till: a few run on its own database, a plain sale is posted here at
 * once and queued for the main till, the rest run on the main till, and some reads fall back to
 * the till's own copy while the main till cannot be reached. Selling never waits for the network.
 */
import { DomainError } from "../../domain/errors";
import { isPlainObject, plainObject } from "../../domain/json";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { firstRow } from "../../storage/query";
import { runAction } from "../actions/runAction";
import { CASHIER_ACTIONS, OFFLINE_READ_ACTIONS, TILL_LOCAL_ACTIONS } from "../actions/roleSets";
import { currentInvoiceCounter } from "../counters/counterStore";
import type { OperationEnv } from "../operations/operationEnv";
import { QueuedJob } from "../queues/queuedJob";
import type { CompletedSale } from "../sales/completeSale";
import { requireSignedIn } from "../session/guards";
import { readShopSettings } from "../shop/readShopSettings";
import { isRestaurant } from "../shop/shopSettings";
import { newPrefixedId } from "../conventions";
import { changeRequestId } from "../network/changeRequestId";
import { AnswerLost, MainUnreachable } from "./linkRequest";
import type { AwaitedOutcome } from "./linkStatus";
import { OUTBOX_ACTION, queueOutbox } from "./outboxStore";

export const FROM_MAIN_TILL = "هذه العملية من الجهاز الرئيسي";
export const NEEDS_MAIN_TILL = "هذا يحتاج الاتصال بالجهاز الرئيسي. البيع يعمل دونه.";

type LinkedEnv = Pick<OperationEnv, "db" | "session" | "queues" | "now" | "link">;

function fallsBack(error: unknown): boolean {
  return (
    error instanceof MainUnreachable || (error instanceof DomainError && error.code === "REVOKED")
  );
}

/** The till's own answer while the main till is away: its copy for the reads, else OFFLINE. */
async function ownCopy(env: LinkedEnv, action: string, payload: unknown): Promise<unknown> {
  if (!OFFLINE_READ_ACTIONS.has(action)) throw new DomainError("OFFLINE", NEEDS_MAIN_TILL);
  return env.session.db(action, payload);
}

async function knownInvoice(env: LinkedEnv, id: string): Promise<boolean> {
  return (await firstRow(env.db, "SELECT 1 AS one FROM invoices WHERE id = ?", [id])) !== null;
}

/**
 * The sale's time by the shop's clock: this till's clock (the screen's time of the sale, else now)
 * moved by the offset the main till showed. The shop's day, its order numbers, the kitchen and the
 * drawer all read the invoice's time, and they follow the main till; a till whose clock is a day
 * off still sells into this evening. Never told the offset (away since it started), it is this
 * till's own clock. Text that is no time is left for the sale to refuse.
 */
function shopTimeOfSale(env: LinkedEnv, given: unknown): unknown {
  if (given !== undefined && given !== null && given !== "" && typeof given !== "string") {
    return given;
  }
  const own = given ? Date.parse(given) : env.now();
  if (Number.isNaN(own)) return given;
  return new Date(env.link.shopTime(own)).toISOString();
}

/**
 * Posts a sale into the till's own books with its own number and, in the same transaction,
 * queues it for the main till, so every sale posted here is sent exactly once.
 */
export async function tillSale(
  env: LinkedEnv,
  userId: string,
  payload: unknown,
): Promise<CompletedSale> {
  const sale = plainObject<Record<string, unknown>>(payload);
  const invoice = { ...plainObject<Record<string, unknown>>(sale.invoice) };
  invoice.created_at = shopTimeOfSale(env, invoice.created_at);
  const id = typeof invoice.id === "string" ? invoice.id : "";
  if (
    id &&
    !(await knownInvoice(env, id)) &&
    isRestaurant((await readShopSettings(env.db)).business_type)
  ) {
    invoice.order_no = await env.link.orderNumber(String(invoice.created_at));
  }
  const posted = { ...sale, invoice };
  const db = env.db;
  const result = await db.transaction(async () => {
    const completed = (await runAction(db, "completeSaleFast", posted, {
      user_id: userId,
      replay: true,
      now: () => new Date(env.link.shopTime(env.now())).toISOString(),
    })) as CompletedSale;
    if (!completed.duplicate) await queueOutbox(db, outboxOp(posted, completed.invoice, userId));
    return completed;
  });
  env.link.kick();
  return result;
}

/** The sale as the main till replays it: the till's number and the offers it applied. */
function outboxOp(sale: Record<string, unknown>, stored: InvoiceRecord, userId: string) {
  const offers_recorded = (stored.offers ?? []).map(({ id, kind, name, amount_minor }) => ({
    id,
    kind,
    name,
    amount_minor,
  }));
  const invoice = { ...plainObject(sale.invoice), number: stored.number, offers_recorded };
  return {
    id: stored.id,
    action: OUTBOX_ACTION,
    payload: { ...sale, invoice },
    user_id: userId,
    created_at: stored.created_at,
  };
}

/** What the cashier reads when a change went to the main till and its answer was lost. */
const OUTCOME_UNKNOWN: Record<string, string> = {
  completeSaleFast:
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الدفع، فلا نعرف بعد هل حُفظ. لا تبعه من جديد: تظهر النتيجة ومعها الإيصال في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.",
  amendInvoice:
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال التعديل، فلا نعرف بعد هل حُفظ. لا تعدّل الفاتورة من جديد: يظهر ما يُردّ للزبون أو ما يدفعه في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.",
  sendTableOrder:
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الطلب، فلا نعرف بعد هل وصل. تظهر النتيجة في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.",
  insertClient:
    "انقطع الاتصال بالجهاز الرئيسي بعد إرسال الزبون، فلا نعرف بعد هل حُفظ. تظهر النتيجة في شريط الاتصال أسفل شاشة البيع حين يعود الاتصال.",
};

interface Tracked {
  payload: unknown;
  awaited: AwaitedOutcome;
}

/**
 * A change run on the main till, with the id the main till finds it by if the answer is lost:
 * the sale's invoice id, the round's request id, the client's id, or one given to the amendment.
 */
function tracked(action: string, payload: unknown, userId: string, at: number): Tracked | null {
  const given = plainObject<Record<string, unknown>>(payload);
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const base = { action, at, user_id: userId };
  let sent = payload;
  switch (action) {
    case "amendInvoice":
      sent = { ...given, request_id: newPrefixedId("RQ") };
      break;
    case "insertClient":
      sent = { ...given, id: text(given.id) || newPrefixedId("CL") };
      break;
  }
  const request_id = changeRequestId(action, sent);
  if (!request_id) return null;
  const invoice = plainObject<Record<string, unknown>>(given.invoice);
  const table = Number(action === "completeSaleFast" ? invoice.table_no : given.table_no);
  const tableOrderId = text(plainObject<Record<string, unknown>>(given.table_order).id);
  return {
    payload: sent,
    awaited: {
      ...base,
      request_id,
      ...(Number.isInteger(table) && table > 0 ? { table_no: table } : {}),
      ...(action === "completeSaleFast" && tableOrderId ? { table_order_id: tableOrderId } : {}),
      ...(action === "amendInvoice" ? { invoice_id: text(given.id) } : {}),
    },
  };
}

// The note left before sending goes; a note the disk kept only costs a question after a restart,
// so failing to take it away must not turn the main till's answer into a failure.
async function settled(env: LinkedEnv, change: Tracked): Promise<void> {
  try {
    await env.link.sendingSettled(change.awaited.request_id);
  } catch (error) {
    console.error("[dafrel] link", error);
  }
}

/** The `db` operation on a linked till. */
export async function routeTillAction(
  env: LinkedEnv,
  action: string,
  payload: unknown,
): Promise<unknown> {
  const user = requireSignedIn(env.session);
  if (TILL_LOCAL_ACTIONS.has(action)) return env.session.db(action, payload);
  if (action === "completeSaleFast" && plainObject(payload).table_order == null) {
    return tillSale(env, user.id, payload);
  }
  // The owner's back office (reports, drawer, books, catalogue, purchases, imports) is the main till's.
  if (!CASHIER_ACTIONS.has(action)) throw new DomainError("FORBIDDEN", FROM_MAIN_TILL);
  if (!env.link.online) return ownCopy(env, action, payload);
  const { mainQueue, toMainQueue } = env.queues;
  const change = tracked(action, payload, user.id, env.now());
  return new QueuedJob(toMainQueue, async () => {
    if (change) await env.link.beforeSending(change.awaited);
    let answer: unknown;
    try {
      answer = await env.link.remote(user.id, action, change?.payload ?? payload);
    } catch (error) {
      // Sent, answer lost: neither "done" nor "not sent" until the main till says which.
      if (change && error instanceof AnswerLost) {
        env.link.answerLost(change.awaited.request_id);
        throw new DomainError("OUTCOME_UNKNOWN", OUTCOME_UNKNOWN[action]);
      }
      if (change) await settled(env, change);
      if (!fallsBack(error)) throw error;
      return mainQueue(() => ownCopy(env, action, payload));
    }
    if (change) await settled(env, change);
    if (action !== "getShop" || !isPlainObject(answer)) return answer;
    // The sales screen shows the till's own next number.
    const counter = await mainQueue(() => currentInvoiceCounter(env.db));
    return { ...answer, inv_counter: counter };
  });
}

import { isPlainObject, plainObject } from "../../domain/json";
/**
 * The action `completeSaleFast`: the sales screen's payment settled with the shop's context
 * (customer, offers at the sale's time, order number, table order, loyalty, kitchen ticket) and
 * posted, all in one transaction.
 */
import { nextOrderNo } from "../counters/counterStore";
import { DomainError } from "../../domain/errors";
import { kitchenItems } from "../../domain/kitchen/kitchenItems";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import { checkOrderType, type OrderType } from "../../domain/orderTypes";
import { evaluateOffers } from "../../domain/sales/evaluateOffers";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { invoiceTotals } from "../../domain/sales/totals";
import { withDiscountParts } from "../../domain/sales/discountParts";
import { offerLineOf, recordedOffers, toRecordedOffers } from "../../domain/sales/offerRecords";
import type { OfferRecord, RecordedOffer } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import type { ActionContext } from "../actions/actionContext";
import { minorOrNaN } from "../../domain/money";
import { isBlank, numberOrNaN } from "../../domain/numbers";
import { omitKeys } from "../conventions";
import { dayStartMinute } from "../../domain/dates";
import { isRestaurant } from "../shop/shopSettings";
import { ensureSaleClient } from "../clients/clientStore";
import { invoiceForUi } from "../invoices/invoiceForUi";
import { loadInvoice } from "../invoices/invoiceQueries";
import { createKitchenTicket } from "../kitchen/kitchenTickets";
import { checkTableOrderForPayment, markTableOrderPaid } from "../tables/tablePayment";
import type { TableOrder } from "../tables/tableOrderRecords";
import {
  checkSaleRequest,
  findKnownSale,
  saleProductIds,
  writeNewSale,
  type ResentSale,
  type SaleLine,
  type SaleRequest,
} from "./postSale";
import { readForSale } from "./saleReads";
import { addSaleLoyalty, LOYALTY_KEYS } from "./saleLoyalty";
import {
  givenText,
  invoiceTime,
  saleItems,
  saleLineOf,
  salePayment,
  type Loose,
  type SalePayload,
} from "./salePayload";

export interface CompletedSale {
  ok: true;
  duplicate: boolean;
  invoice: InvoiceRecord;
}

const LOYALTY_KEY_SET: ReadonlySet<string> = new Set(LOYALTY_KEYS);

/** The customer whose loyalty the sale raises: the one the screen named, or the one it created for it. */
function loyaltyCustomer(payload: SalePayload): string | null {
  const named = givenText(plainObject(payload.loyalty_client_upd).id);
  if (named) return named;
  const created = plainObject(payload.client);
  return givenText(created.id) && LOYALTY_KEYS.some((key) => Object.hasOwn(created, key))
    ? givenText(created.id)
    : null;
}

function newClient(payload: SalePayload): Loose | null {
  return isPlainObject(payload.client) ? omitKeys(payload.client, LOYALTY_KEY_SET) : null;
}

function debtorOf(payload: SalePayload): string | null {
  return (
    givenText(plainObject(payload.debt_txn).client_id) ||
    givenText(plainObject(payload.client).id) ||
    null
  );
}

function offersChanged(): DomainError {
  return new DomainError("OFFERS_CHANGED", "تغيّرت العروض منذ فُتحت السلة. راجع الإجمالي ثم ادفع.");
}

/** The offers a new sale gets: a linked till's recorded ones on replay, else those in force at its time. */
function saleOffers(
  invoice: Loose,
  lines: readonly SaleLine[],
  inForce: OfferRecord[],
  context: ActionContext,
): RecordedOffer[] {
  if (context.replay && context.device_no)
    return recordedOffers({ offers: invoice.offers_recorded });
  const evaluation = evaluateOffers(lines.map(offerLineOf), inForce);
  const shown = statedOffers(invoice, context);
  if (shown !== null && shown !== evaluation.total_minor) throw offersChanged();
  return toRecordedOffers(evaluation.applied);
}

/** The offers total the sale states: a linked till's recorded offers on replay, else the screen's figure; null when none is given. */
function statedOffers(invoice: Loose, context: ActionContext): number | null {
  if (context.replay && context.device_no)
    return recordedOffers({ offers: invoice.offers_recorded }).reduce(
      (sum, offer) => sum + offer.amount_minor,
      0,
    );
  const shown = invoice.offers_minor;
  return shown === undefined || shown === null ? null : roundHalfUp(numberOrNaN(shown));
}

/** A figure the payload may leave out (then 0); one that is given must be a number. */
const optionalMinor = (value: unknown): number => (isBlank(value) ? 0 : minorOrNaN(value));

interface OrderContext {
  restaurant: boolean;
  /** The shop's day start, from the settings the sale read. */
  dayStart: number;
  orderType: OrderType | null;
  tableOrder: TableOrder | null;
}

async function orderNumber(
  db: DbHandle,
  invoice: Loose,
  at: string,
  context: ActionContext,
  order: OrderContext,
): Promise<number | null> {
  if (order.tableOrder) return order.tableOrder.order_no;
  if (!order.restaurant) return null;
  const kept = readNumber(invoice.order_no);
  if (context.replay && kept > 0) return kept;
  return nextOrderNo(db, at, order.dayStart);
}

function saleExtra(
  invoice: Loose,
  offers: RecordedOffer[],
  manualMinor: number,
  orderNo: number | null,
  order: OrderContext,
): Loose {
  const extra: Loose = withDiscountParts({}, { offers, manual_minor: manualMinor });
  for (const key of ["client_name", "client_phone"]) {
    const text = givenText(invoice[key]);
    if (text) extra[key] = text;
  }
  if (orderNo !== null) extra.order_no = orderNo;
  if (order.tableOrder) {
    extra.order_type = "dine_in";
    extra.table_no = order.tableOrder.table_no;
    extra.table_order_id = order.tableOrder.id;
  } else if (order.restaurant && order.orderType) {
    extra.order_type = order.orderType;
  }
  return extra;
}

async function storedSale(db: DbHandle, id: string): Promise<CompletedSale> {
  const invoice = await loadInvoice(db, id);
  if (!invoice) throw new Error(`invoice ${id} vanished`);
  return { ok: true, duplicate: true, invoice };
}

export async function completeSale(
  db: DbHandle,
  payload: SalePayload,
  context: ActionContext,
  now: string,
): Promise<CompletedSale> {
  const invoice = plainObject(payload.invoice);
  const id = givenText(invoice.id);
  const payment = salePayment(invoice.payment);
  const items = saleItems(payload, invoice);
  const orderType = checkOrderType(invoice.order_type);
  const at = invoiceTime(invoice.created_at, now);
  const lines = items.map(saleLineOf);
  const debtor = payment === "debt" ? debtorOf(payload) : null;
  // A negative manual discount would eat into the offers' saving.
  const manualMinor = Math.max(0, optionalMinor(invoice.disc_amt));
  const sent: ResentSale = {
    id,
    lines,
    payment,
    client_id: debtor,
    vat_rate_pct: isBlank(invoice.vat_rate) ? 0 : numberOrNaN(invoice.vat_rate),
    rounding_step_minor: optionalMinor(invoice.rounding_step),
    manual_discount_minor: manualMinor,
    offers_minor: statedOffers(invoice, context),
  };
  checkSaleRequest({ ...sent, discount_minor: manualMinor });

  return db.transaction(async () => {
    const account = await ensureSaleClient(db, newClient(payload), now);
    // The customer sent with the sale may be one stored meanwhile under another id.
    const sentClient = givenText(plainObject(payload.client).id);
    const stored = (client: string | null) =>
      client !== null && client === sentClient ? account : client;
    const reads = await readForSale(db, id, saleProductIds(lines), at);
    const settings = reads.settings;
    if (reads.known && (await findKnownSale(db, { ...sent, client_id: stored(debtor) })))
      return storedSale(db, id);

    const tableRef = plainObject(payload.table_order);
    const tableOrderId = givenText(tableRef.id);
    const order: OrderContext = {
      restaurant: isRestaurant(settings.business_type),
      dayStart: dayStartMinute(settings),
      orderType,
      tableOrder: tableOrderId
        ? await checkTableOrderForPayment(db, tableOrderId, tableRef.version)
        : null,
    };
    const offers = saleOffers(invoice, lines, reads.offers, context);
    const offersMinor = offers.reduce((sum, offer) => sum + offer.amount_minor, 0);
    // The discount is capped at the subtotal; the manual part kept is what the offers left room
    // for, so the recorded parts add up to the discount stored.
    const manualKept = Math.min(
      manualMinor,
      Math.max(0, invoiceTotals(lines).sub_total_minor - offersMinor),
    );
    const orderNo = await orderNumber(db, invoice, at, context, order);
    const wished = readNumber(invoice.number);

    const request: SaleRequest = {
      id,
      lines,
      payment,
      client_id: stored(debtor),
      discount_minor: manualKept + offersMinor,
      vat_rate_pct: sent.vat_rate_pct,
      rounding_step_minor: sent.rounding_step_minor,
      number: context.replay && wished > 0 ? wished : undefined,
      notes: givenText(invoice.notes) || null,
      extra: saleExtra(invoice, offers, manualKept, orderNo, order),
      user_id: context.user_id,
      now: at,
      created_at: at,
      device_no: context.device_no,
    };
    const posted = await writeNewSale(db, request, reads.products);

    const loyal = stored(loyaltyCustomer(payload));
    if (loyal) await addSaleLoyalty(db, loyal, posted.invoice);
    if (order.tableOrder) {
      await markTableOrderPaid(db, order.tableOrder.id, id, now);
    } else if (order.restaurant && settings.kitchen_screen === true) {
      await createKitchenTicket(db, {
        key: id,
        invoice_id: id,
        order_no: orderNo,
        order_type: orderType,
        items: kitchenItems(items),
        now: at,
      });
    }
    return {
      ok: true as const,
      duplicate: false,
      invoice: invoiceForUi(posted.invoice, posted.lines),
    };
  });
}

// Turns the cart into the `completeSaleFast` payload, and into what the screen shows at once
// once the sale is saved.
import type { ClientRecord, DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { ProductRecord } from "../../backend/products/productRecords";
import type { SalePayload } from "../../backend/sales/salePayload";
import { parseQty, round2 } from "../../domain/money";
import { readNumber } from "../../domain/numbers";
import { knownCustomer } from "../../domain/clients/knownCustomer";
import type { OrderType } from "../../domain/orderTypes";
import { formatNumber } from "../format/format";
import { productById } from "../root/productIndex";
import { makeId } from "../shared/makeId";
import type { CartLine } from "./cartLines";
import { type CartSummary, pounds } from "./cartSummary";

export type PaymentMethod = "cash" | "debt" | "wallet";

export const FIRST_INVOICE_NUMBER = 1001;

/** The number the next invoice is expected to take, as the screen sees the counter. */
export function nextInvoiceNumber(shop: { inv_counter?: unknown } | null): number {
  const counter = shop?.inv_counter;
  return typeof counter === "number" && Number.isFinite(counter)
    ? counter + 1
    : FIRST_INVOICE_NUMBER;
}

/** "INV-", the number with at least four digits, "-", the last three base-36 digits of the time. */
export function makeInvoiceId(number: number, nowMs: number): string {
  return `INV-${String(number).padStart(4, "0")}-${nowMs.toString(36).toUpperCase().slice(-3)}`;
}

export interface SaleInput {
  lines: readonly CartLine[];
  summary: CartSummary;
  customerName: string;
  customerPhone: string;
  discount: unknown;
  vatRate: unknown;
  roundingStep: number;
  notes: string;
  payment: PaymentMethod;
  shop: { inv_counter?: unknown } | null;
  clients: readonly ClientRecord[];
  products: readonly ProductRecord[];
  /** Restaurant sales only. */
  orderType: OrderType | null;
  tableOrder: { id: string; version: number } | null;
  now: Date;
}

export interface BuiltSale {
  id: string;
  number: number;
  payload: SalePayload;
  newClient: ClientRecord | null;
  debt: DebtTxnRecord | null;
  updatedClient: (Partial<ClientRecord> & { id: string }) | null;
}

export type SaleBuild = { ok: true; sale: BuiltSale } | { ok: false; message: string };

const CREDIT_NEEDS_CUSTOMER = "اسم الزبون ورقم الهاتف مطلوبان للبيع الآجل";
export const EMPTY_CART = "السلة فارغة";

function loyaltyOf(client: ClientRecord, points: number, grandTotal: number) {
  return {
    loyalty_points: readNumber(client.loyalty_points) + points,
    visit_count: readNumber(client.visit_count) + 1,
    total_spent: round2(readNumber(client.total_spent) + grandTotal),
  };
}

/**
 * The stock levels the screen expects after the sale, in the cart's order; the backend keeps its
 * own count. Found through the catalogue's index, so a press costs the cart, not the catalogue.
 */
function expectedStock(products: readonly ProductRecord[], lines: readonly CartLine[]) {
  const sold = new Map<string, number>();
  for (const line of lines) {
    if (line.product_id) sold.set(line.product_id, (sold.get(line.product_id) ?? 0) + line.qty);
  }
  const levels: Array<{ id: string; qty: number }> = [];
  for (const [id, qty] of sold) {
    const product = productById(products, id);
    if (product && product.track_stock !== false)
      levels.push({ id, qty: Math.max(0, parseQty(product.qty - qty)) });
  }
  return levels;
}

export function buildSale(input: SaleInput): SaleBuild {
  const { lines, summary, payment, now } = input;
  const name = input.customerName.trim();
  const phone = input.customerPhone.trim();
  if (lines.length === 0) return { ok: false, message: EMPTY_CART };
  const credit = payment === "debt";
  if (credit && (!name || !phone)) return { ok: false, message: CREDIT_NEEDS_CUSTOMER };
  if (summary.refusal !== null) return { ok: false, message: summary.refusal };

  const number = nextInvoiceNumber(input.shop);
  const id = makeInvoiceId(number, now.getTime());
  const createdAt = now.toISOString();
  const { totals, grandTotal } = summary;
  const beforeRounding = pounds(totals.total_minor - totals.rounding_minor);
  const roundingLine =
    totals.rounding_minor > 0
      ? `تقريب الإجمالي من ${formatNumber(beforeRounding)} إلى ${formatNumber(grandTotal)}`
      : "";
  const notes = [input.notes.trim(), roundingLine].filter((part) => part !== "").join("\n");
  const items = lines.map((line) => ({
    ...line,
    modifiers: line.modifiers.map((modifier) => ({ ...modifier })),
  }));

  // The figures are the summary's, which posting stores as they are; the manual discount sent is
  // the part of it the offers left room for.
  const invoice = {
    id,
    merchant_id: "",
    client_name: name,
    client_phone: phone,
    items,
    sub_total: pounds(totals.sub_total_minor),
    disc_pct: 0,
    vat_rate: summary.vatRate,
    vat_amt: pounds(totals.vat_minor),
    total_before_rounding: beforeRounding,
    rounding_step: input.roundingStep,
    rounding_amount: pounds(totals.rounding_minor),
    total: grandTotal,
    profit: pounds(totals.profit_minor),
    disc_amt: pounds(summary.manualDiscountMinor),
    offers_minor: summary.evaluation.total_minor,
    notes,
    payment,
    ...(input.orderType ? { order_type: input.orderType } : {}),
    status: credit ? "debt" : "paid",
    created_at: createdAt,
  };

  const points = credit ? 0 : Math.floor(grandTotal / 1000);
  const known = knownCustomer(input.clients, name, phone);
  let newClient: ClientRecord | null = null;
  let updatedClient: BuiltSale["updatedClient"] = null;
  let loyaltyUpdate: { id: string; upd: ReturnType<typeof loyaltyOf> } | null = null;
  if (points > 0 && known) {
    loyaltyUpdate = { id: known.id, upd: loyaltyOf(known, points, grandTotal) };
    updatedClient = { id: known.id, ...loyaltyUpdate.upd };
  } else if (points > 0 && name) {
    newClient = {
      id: makeId("CL"),
      merchant_id: "" as "local",
      name,
      phone,
      type: "client",
      loyalty_points: points,
      visit_count: 1,
      total_spent: grandTotal,
      created_at: createdAt,
    };
  }

  let debt: DebtTxnRecord | null = null;
  let debtTxn: Record<string, unknown> | null = null;
  if (credit) {
    const debtor =
      known ??
      (newClient = {
        id: makeId("CL"),
        merchant_id: "" as "local",
        name,
        phone,
        type: "client",
        created_at: createdAt,
      });
    debtTxn = {
      id: makeId("DT"),
      merchant_id: "",
      client_id: debtor.id,
      client_name: debtor.name,
      type: "debt",
      amount: grandTotal,
      note: `فاتورة ${id}`,
      created_at: createdAt,
    };
    // The store writes no debt row for a credit sale of 0; the screen shows none either.
    debt =
      grandTotal > 0
        ? {
            id: String(debtTxn.id),
            merchant_id: "local",
            client_id: debtor.id,
            client_name: debtor.name,
            type: "debt",
            amount: grandTotal,
            note: `فاتورة ${id}`,
            due_date: null,
            invoice_id: id,
            created_at: createdAt,
          }
        : null;
  }

  const payload: SalePayload = {
    invoice,
    items,
    stock_updates: expectedStock(input.products, lines),
    client: newClient,
    loyalty_client_upd: loyaltyUpdate,
    debt_txn: debtTxn,
    counter: number,
    ...(input.tableOrder
      ? { table_order: { id: input.tableOrder.id, version: input.tableOrder.version } }
      : {}),
  };
  const localClient = newClient ? { ...newClient, merchant_id: "local" as const } : null;
  return { ok: true, sale: { id, number, payload, newClient: localClient, debt, updatedClient } };
}

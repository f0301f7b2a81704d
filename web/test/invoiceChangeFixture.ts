// A shop with a few products and a credit customer, and readers of what voids, amendments and
// returns leave behind: stock, stock movements, the customer's account and the audit rows.
import type { DbHandle } from "../storage/dbHandle.types";
import type { ActionContext } from "../backend/actions/actionContext";
import { runAction } from "../backend/actions/runAction";
import type { CompletedSale } from "../backend/sales/completeSale";
import type { InvoiceRecord } from "../domain/sales/invoiceRecord.types";
import { insertStockedProduct, salePayload, type CartLineInput } from "./postingFixture";
import { refusalOf } from "./refusal";
import { insertClientRow, insertUser } from "./salesFixture";

/** The time of the sales; changes happen later, at NOW. */
export const SALE_TIME = "2026-03-01T08:30:00.000Z";
export const NOW = "2026-03-01T09:00:00.000Z";
export const CUSTOMER = "CL1";

/** A 100.00 (cost 60.00) and B 50.00 (cost 20.00) count stock; M is made to order. */
export async function seedShop(db: DbHandle): Promise<void> {
  await insertUser(db, "U1", "سامر");
  await insertClientRow(db, CUSTOMER, "أبو علي");
  await insertStockedProduct(db, {
    id: "A",
    name: "شاورما",
    price_minor: 10_000,
    cost_minor: 6_000,
    qty_milli: 10_000,
  });
  await insertStockedProduct(db, {
    id: "B",
    name: "كولا",
    price_minor: 5_000,
    cost_minor: 2_000,
    qty_milli: 24_000,
  });
  await insertStockedProduct(db, {
    id: "M",
    name: "فطيرة",
    price_minor: 20_000,
    cost_minor: 8_000,
    track_stock: false,
  });
}

/** What `returnLine` answers. */
export interface ReturnAnswer {
  invoice: InvoiceRecord;
  refund: number;
}

export interface ChangeBench {
  act<T = unknown>(action: string, payload?: unknown, context?: Partial<ActionContext>): Promise<T>;
  /** Posts a sale at SALE_TIME; `debt` sales go to the customer. */
  sell(
    id: string,
    items: CartLineInput[],
    invoice?: Record<string, unknown>,
  ): Promise<CompletedSale>;
  /** The DomainError a call fails with, as {code, message}; fails the test when the call succeeds. */
  refusal(work: Promise<unknown>): Promise<{ code: string; message: string }>;
  rows<T = Record<string, unknown>>(sql: string, params?: unknown[]): Promise<T[]>;
  lineIds(invoiceId: string): Promise<string[]>;
  /** Returns `qty` of the invoice's line at `position` (the first is 0). */
  returnAt(
    invoiceId: string,
    position: number,
    qty: unknown,
    reason?: unknown,
  ): Promise<ReturnAnswer>;
  stock(): Promise<Record<string, number>>;
  balance(): Promise<number>;
}

export function changeBench(db: () => DbHandle): ChangeBench {
  const act = <T>(action: string, payload: unknown = {}, context: Partial<ActionContext> = {}) =>
    runAction(db(), action, payload, { user_id: "U1", now: () => NOW, ...context }) as Promise<T>;
  const rows = <T = Record<string, unknown>>(sql: string, params: unknown[] = []) =>
    db().all(sql, params as never[]) as Promise<T[]>;
  const lineIds = async (invoiceId: string) =>
    (
      await rows<{ id: string }>(
        "SELECT id FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
        [invoiceId],
      )
    ).map((row) => row.id);
  return {
    act,
    rows,
    lineIds,
    async returnAt(invoiceId, position, qty, reason = "تالف") {
      const line_id = (await lineIds(invoiceId))[position];
      return act<ReturnAnswer>("returnLine", { invoice_id: invoiceId, line_id, qty, reason });
    },
    sell(id, items, invoice = {}) {
      const credit = invoice.payment === "debt" ? { debt_txn: { client_id: CUSTOMER } } : {};
      return act<CompletedSale>(
        "completeSaleFast",
        salePayload(id, items, { created_at: SALE_TIME, ...invoice }, credit),
      );
    },
    refusal: (work) => refusalOf(work),
    async stock() {
      const list = await rows<{ id: string; qty_milli: number }>(
        "SELECT id, qty_milli FROM products WHERE track_stock <> 0 ORDER BY id",
      );
      return Object.fromEntries(list.map((row) => [row.id, row.qty_milli]));
    },
    async balance() {
      const [row] = await rows<{ balance: number }>(
        "SELECT COALESCE(SUM(amount_minor), 0) AS balance FROM debt_txns WHERE client_id = ?",
        [CUSTOMER],
      );
      return row.balance;
    },
  };
}

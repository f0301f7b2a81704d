// Catalogue rows and sales-screen payloads for tests of posting sales and table rounds.
import type { DbHandle } from "../storage/dbHandle.types";

export interface StockedProduct {
  id: string;
  name: string;
  price_minor: number;
  cost_minor?: number;
  qty_milli?: number;
  track_stock?: boolean;
  unit?: string | null;
  code?: string | null;
  category?: string | null;
  extra?: Record<string, unknown>;
  archived?: boolean;
  created_at?: string;
}

export async function insertStockedProduct(db: DbHandle, product: StockedProduct): Promise<void> {
  await db.run(
    `INSERT INTO products (id, code, name, category, unit, price_minor, cost_minor, qty_milli, track_stock, created_at, extra_json, archived)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [
      product.id,
      product.code ?? null,
      product.name,
      product.category ?? null,
      product.unit ?? null,
      product.price_minor,
      product.cost_minor ?? 0,
      product.qty_milli ?? 0,
      product.track_stock === false ? 0 : 1,
      product.created_at ?? "2026-01-01T00:00:00.000Z",
      JSON.stringify(product.extra ?? {}),
      product.archived ? 1 : 0,
    ],
  );
}

/** A cart line as the sales screen sends it: pounds and units. */
export interface CartLineInput {
  product_id?: string | null;
  name?: string;
  qty: number | string;
  price: number | string;
  modifiers?: unknown[];
  unit?: string;
  code?: string;
}

/** The `completeSaleFast` payload of a cart, with invoice fields and payload keys overridden at will. */
export function salePayload(
  id: string,
  items: CartLineInput[],
  invoice: Record<string, unknown> = {},
  rest: Record<string, unknown> = {},
) {
  return {
    invoice: {
      id,
      payment: "cash",
      merchant_id: "",
      total: 999_999,
      profit: 1,
      status: "paid",
      ...invoice,
    },
    items: items.map((item) => ({ name: "صنف", buy: 1, base_price: item.price, ...item })),
    stock_updates: [{ id: "whatever", qty: -1 }],
    client: null,
    loyalty_client_upd: null,
    debt_txn: null,
    ...rest,
  };
}

/** Row counts of every table a sale writes, to show that nothing was written. */
export async function saleRowCounts(db: DbHandle): Promise<Record<string, number>> {
  const [row] = await db.all<Record<string, number>>(
    `SELECT (SELECT COUNT(*) FROM invoices) AS invoices, (SELECT COUNT(*) FROM invoice_lines) AS lines,
       (SELECT COUNT(*) FROM stock_movements) AS stock_movements, (SELECT COUNT(*) FROM debt_txns) AS debts,
       (SELECT COUNT(*) FROM audit_log) AS audit, (SELECT COUNT(*) FROM kitchen_tickets) AS tickets,
       (SELECT COUNT(*) FROM clients) AS clients, (SELECT COALESCE(SUM(value), 0) FROM counters) AS counters,
       (SELECT COALESCE(SUM(qty_milli), 0) FROM products) AS stock`,
  );
  return row;
}

/**
 * The one stock rule of sales, returns, voids, purchases and damages: a product that counts
 * stock changes by the signed quantity and gets one movement row per change, in the caller's
 * transaction. A product made to order moves nothing, and stock may go below zero.
 */
import type { DbHandle } from "../../storage/dbHandle.types";

export type StockReason =
  | "opening"
  | "sale"
  | "void"
  | "return"
  | "adjustment"
  | "purchase"
  | "purchase_void"
  | "damage"
  | "damage_void";

export interface StockMove {
  product_id: string | null;
  delta_milli: number;
  line_id: string | null;
}

export interface StockMoveSource {
  reason: StockReason;
  invoice_id: string | null;
  user_id: string;
  now: string;
}

// Two statements whatever the number of lines: a sale is bound by its commit, not by round trips.
const RAISE_STOCK = `UPDATE products
  SET qty_milli = qty_milli + (SELECT SUM(m.value ->> 'delta_milli') FROM json_each(?1) m WHERE m.value ->> 'product_id' = products.id)
  WHERE track_stock <> 0 AND id IN (SELECT value ->> 'product_id' FROM json_each(?1))`;

const RECORD_MOVES = `INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, created_by, created_at)
  SELECT p.id, m.value ->> 'delta_milli', ?2, ?3, m.value ->> 'line_id', ?4, ?5
  FROM json_each(?1) m JOIN products p ON p.id = m.value ->> 'product_id'
  WHERE p.track_stock <> 0
  ORDER BY m.key`;

export async function moveStocks(
  db: DbHandle,
  moves: readonly StockMove[],
  source: StockMoveSource,
): Promise<void> {
  const real = moves.filter((move) => move.product_id && move.delta_milli !== 0);
  if (real.length === 0) return;
  const list = JSON.stringify(real);
  await db.run(RAISE_STOCK, [list]);
  await db.run(RECORD_MOVES, [list, source.reason, source.invoice_id, source.user_id, source.now]);
}

export function moveStock(
  db: DbHandle,
  productId: string | null,
  deltaMilli: number,
  reason: StockReason,
  invoiceId: string | null,
  lineId: string | null,
  userId: string,
  now: string,
): Promise<void> {
  return moveStocks(db, [{ product_id: productId, delta_milli: deltaMilli, line_id: lineId }], {
    reason,
    invoice_id: invoiceId,
    user_id: userId,
    now,
  });
}

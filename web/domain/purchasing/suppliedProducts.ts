/** What one supplier has delivered, folded per product from the purchase lines. */

export interface SuppliedLine {
  product_id: string;
  name: string;
  unit: string | null;
  qty_milli: number;
  unit_cost_minor: number;
  created_at: string;
  stock_milli: number;
  min_qty_milli: number;
  track_stock: boolean;
}

export interface SuppliedProductTotals {
  product_id: string;
  name: string;
  unit: string | null;
  last_cost_minor: number;
  last_at: string;
  times: number;
  total_qty_milli: number;
  qty_milli: number;
  min_qty_milli: number;
  track_stock: boolean;
}

const arabicOrder = new Intl.Collator("ar");

const runningLow = (p: SuppliedProductTotals): boolean =>
  p.track_stock && p.qty_milli <= p.min_qty_milli;

/**
 * Lines in purchase time and position order: the last line of a product gives its last cost and
 * time. Products running low come first, then all by name.
 */
export function foldSuppliedProducts(lines: readonly SuppliedLine[]): SuppliedProductTotals[] {
  const byProduct = new Map<string, SuppliedProductTotals>();
  for (const line of lines) {
    const seen = byProduct.get(line.product_id);
    byProduct.set(line.product_id, {
      product_id: line.product_id,
      name: line.name,
      unit: line.unit,
      last_cost_minor: line.unit_cost_minor,
      last_at: line.created_at,
      times: (seen?.times ?? 0) + 1,
      total_qty_milli: (seen?.total_qty_milli ?? 0) + line.qty_milli,
      qty_milli: line.stock_milli,
      min_qty_milli: line.min_qty_milli,
      track_stock: line.track_stock,
    });
  }
  return [...byProduct.values()].sort(
    (a, b) => Number(runningLow(b)) - Number(runningLow(a)) || arabicOrder.compare(a.name, b.name),
  );
}

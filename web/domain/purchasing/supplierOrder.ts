/** An order for a supplier: what to suggest per product, and the message sent to the supplier. */
import { roundHalfUp } from "../numbers";

export interface StockLevel {
  track_stock: boolean;
  /** Stock now and the low-stock threshold, in units. */
  qty: number;
  min_qty: number;
}

/** Enough to bring a product at or below its threshold back to twice the threshold; else 0. */
export function suggestedOrderQty(product: StockLevel): number {
  if (!product.track_stock || product.qty > product.min_qty) return 0;
  return Math.max(0, Math.ceil(2 * product.min_qty - product.qty));
}

export interface OrderLine {
  name: string;
  unit: string | null;
  qty: number;
}

/** An integer, or up to three decimals without trailing zeros; no grouping. */
function orderQtyText(qty: number): string {
  return String(roundHalfUp(qty * 1000) / 1000);
}

/** The message, one line per product with a quantity above 0. */
export function supplierOrderText(
  supplierName: string,
  shopName: string | null | undefined,
  lines: readonly OrderLine[],
): string {
  const items = lines
    .filter((line) => line.qty > 0)
    .map((line) => `- ${line.name}: ${orderQtyText(line.qty)}${line.unit ? ` ${line.unit}` : ""}`);
  return [
    `مرحبًا ${supplierName}، طلبية من ${shopName?.trim() || "المحل"}:`,
    ...items,
    "شكرًا لك.",
  ].join("\n");
}

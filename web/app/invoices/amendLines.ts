// The amendment editor's working lines: what the editor previews and what adding a product does.
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseQty } from "../../domain/money";
import { readNumber, roundHalfUp } from "../../domain/numbers";
import type { InvoiceItem, InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import { DomainError } from "../../domain/errors";
import { invoiceTotals } from "../../domain/sales/totals";

/** A line of the editor; lines added in the editor have no `id`. */
export interface AmendLine {
  id?: string;
  product_id?: string;
  code: string;
  name: string;
  qty: number;
  unit?: string;
  price: number;
  buy?: number;
  modifiers?: unknown[];
}

/** The invoice's lines with something left after returns, as the editor starts with them. */
export function workingLines(items: readonly InvoiceItem[]): AmendLine[] {
  return items
    .filter((item) => item.qty > 0)
    .map((item) => ({
      id: item.id,
      product_id: item.product_id,
      code: item.code,
      name: item.name,
      qty: item.qty,
      unit: item.unit,
      price: item.price,
      buy: item.buy,
      modifiers: item.modifiers,
    }));
}

/** What the summary says when the lines are too large to be counted exactly. */
export const TOO_LARGE_TEXT = "أكبر من أن يُحسب: صغّر الكمية أو السعر";

/**
 * The new total at the invoice's current discount; the saved revision re-applies the offers.
 * Null when the lines are too large to be counted exactly (the store refuses them too).
 */
export function amendedTotal(invoice: InvoiceRecord, items: readonly AmendLine[]): number | null {
  const totals = tryTotals(() =>
    invoiceTotals(
      items
        .filter((item) => readNumber(item.qty) > 0)
        .map((item) => ({
          qty_milli: roundHalfUp(readNumber(item.qty) * 1000),
          unit_price_minor: roundHalfUp(readNumber(item.price) * 100),
          unit_cost_minor: 0,
        })),
      {
        discount_minor: roundHalfUp(readNumber(invoice.disc_amt) * 100),
        vat_rate_pct: invoice.vat_rate,
        rounding_step_minor: roundHalfUp(readNumber(invoice.rounding_step) * 100),
      },
    ),
  );
  return totals === null ? null : totals.total_minor / 100;
}

function tryTotals<T>(compute: () => T): T | null {
  try {
    return compute();
  } catch (error) {
    if (error instanceof DomainError) return null;
    throw error;
  }
}

/** Raises the line of the same product (or the same non-empty code), else appends a new one. */
export function addToLines(
  items: readonly AmendLine[],
  product: ProductRecord,
  qty: number,
): AmendLine[] {
  const code = (product.code ?? "").trim();
  const index = items.findIndex(
    (item) => item.product_id === product.id || (code !== "" && item.code === code),
  );
  if (index >= 0) {
    return items.map((item, at) =>
      at === index ? { ...item, qty: parseQty(String(item.qty)) + qty } : item,
    );
  }
  return [
    ...items,
    {
      product_id: product.id,
      code,
      name: product.name,
      qty,
      unit: product.unit,
      price: readNumber(product.sell),
      buy: readNumber(product.buy),
    },
  ];
}

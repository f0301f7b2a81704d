/**
 * The report's figures, one aggregate query each over a range of `invoices.created_at` (the
 * `invoices_created` index) or of `expenses.created_at`. Posted invoices only: a void counts
 * nowhere, a return through the invoice's lowered totals.
 */
import { DEFAULT_CATEGORY } from "../../domain/expenses";
import type { DbHandle } from "../../storage/dbHandle.types";
import { firstRow } from "../../storage/query";

export interface TimeRange {
  from: string;
  to: string;
}

const POSTED_IN_RANGE = "status = 'posted' AND created_at >= ? AND created_at < ?";
const EXPENSES_IN_RANGE = "voided_at IS NULL AND created_at >= ? AND created_at < ?";

export interface PeriodTotals {
  invoices: number;
  sales_minor: number;
  profit_minor: number;
  expenses_minor: number;
}

export async function periodTotals(db: DbHandle, range: TimeRange): Promise<PeriodTotals> {
  const sales = await firstRow<{ invoices: number; sales_minor: number; profit_minor: number }>(
    db,
    `SELECT COUNT(*) AS invoices, COALESCE(SUM(total_minor), 0) AS sales_minor,
       COALESCE(SUM(profit_minor), 0) AS profit_minor
     FROM invoices WHERE ${POSTED_IN_RANGE}`,
    [range.from, range.to],
  );
  const spent = await firstRow<{ expenses_minor: number }>(
    db,
    `SELECT COALESCE(SUM(amount_minor), 0) AS expenses_minor FROM expenses WHERE ${EXPENSES_IN_RANGE}`,
    [range.from, range.to],
  );
  return {
    invoices: sales!.invoices,
    sales_minor: sales!.sales_minor,
    profit_minor: sales!.profit_minor,
    expenses_minor: spent!.expenses_minor,
  };
}

export interface PaymentFigure {
  [column: string]: unknown;
  payment: string;
  invoices: number;
  total_minor: number;
}

export function paymentFigures(db: DbHandle, range: TimeRange): Promise<PaymentFigure[]> {
  return db.all<PaymentFigure>(
    `SELECT payment, COUNT(*) AS invoices, SUM(total_minor) AS total_minor
     FROM invoices WHERE ${POSTED_IN_RANGE}
     GROUP BY payment ORDER BY total_minor DESC, payment`,
    [range.from, range.to],
  );
}

export interface TopItem {
  [column: string]: unknown;
  name: string;
  /** The unit the product was sold in; null for lines without one. */
  unit: string | null;
  qty_milli: number;
  total_minor: number;
}

/** Best sellers by what was kept: returned quantities are taken off, each line rounded to hundredths. */
export function topItems(db: DbHandle, range: TimeRange): Promise<TopItem[]> {
  return db.all<TopItem>(
    `SELECT MIN(l.name) AS name, MIN(l.unit) AS unit, SUM(l.qty_milli - l.returned_qty_milli) AS qty_milli,
       SUM(((l.qty_milli - l.returned_qty_milli) * l.unit_price_minor + 500) / 1000) AS total_minor
     FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id
     WHERE i.status = 'posted' AND i.created_at >= ? AND i.created_at < ?
     GROUP BY COALESCE(l.product_id, l.code, l.name)
     HAVING SUM(l.qty_milli - l.returned_qty_milli) > 0
     ORDER BY total_minor DESC, name LIMIT 10`,
    [range.from, range.to],
  );
}

export interface CategoryFigure {
  [column: string]: unknown;
  category: string;
  total_minor: number;
}

/** Expenses by trimmed category; a missing or blank one is the default category. */
export function expenseCategories(db: DbHandle, range: TimeRange): Promise<CategoryFigure[]> {
  return db.all<CategoryFigure>(
    `SELECT COALESCE(NULLIF(TRIM(category, char(32, 9, 10, 13)), ''), ?) AS category, SUM(amount_minor) AS total_minor
     FROM expenses WHERE ${EXPENSES_IN_RANGE}
     GROUP BY 1 HAVING SUM(amount_minor) > 0 ORDER BY total_minor DESC, category`,
    [DEFAULT_CATEGORY, range.from, range.to],
  );
}

export interface KeyedSales {
  [column: string]: unknown;
  key: string;
  invoices: number;
  sales_minor: number;
  profit_minor: number;
}

export interface KeyedExpenses {
  [column: string]: unknown;
  key: string;
  expenses_minor: number;
}

/** `keySql` groups by an expression of `created_at`, made by the caller from fixed text only. */
export function salesByKey(db: DbHandle, range: TimeRange, keySql: string): Promise<KeyedSales[]> {
  return db.all<KeyedSales>(
    `SELECT ${keySql} AS key, COUNT(*) AS invoices, SUM(total_minor) AS sales_minor,
       SUM(profit_minor) AS profit_minor
     FROM invoices WHERE ${POSTED_IN_RANGE} GROUP BY 1`,
    [range.from, range.to],
  );
}

export function expensesByKey(
  db: DbHandle,
  range: TimeRange,
  keySql: string,
): Promise<KeyedExpenses[]> {
  return db.all<KeyedExpenses>(
    `SELECT ${keySql} AS key, SUM(amount_minor) AS expenses_minor
     FROM expenses WHERE ${EXPENSES_IN_RANGE} GROUP BY 1`,
    [range.from, range.to],
  );
}

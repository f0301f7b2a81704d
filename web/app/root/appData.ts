// The working copy of the shop's data that every page reads, and the local update after a sale.
import type { ShopSettings } from "../../backend/shop/shopSettings";
import type { ClientRecord, DebtTxnRecord } from "../../backend/clients/clientRecords";
import type { ExpenseRecord } from "../../backend/expenses/expenseRecords";
import type { ProductRecord } from "../../backend/products/productRecords";
import { parseQty } from "../../domain/money";
import type { InvoiceRecord } from "../../domain/sales/invoiceRecord.types";
import type { Session } from "../signin/localSession";
import { withProductsReplaced } from "./productIndex";

export type AppShop = ShopSettings &
  Record<string, unknown> & { merchant_id: string; inv_counter?: number };

export interface AppData {
  shop: AppShop | null;
  products: ProductRecord[];
  invoices: InvoiceRecord[];
  clients: ClientRecord[];
  debts: DebtTxnRecord[];
  expenses: ExpenseRecord[];
  rawMaterials: unknown[];
  staff: unknown[];
  merchants: unknown[];
  alerts: unknown[];
}

export const EMPTY_APP_DATA: AppData = {
  shop: null,
  products: [],
  invoices: [],
  clients: [],
  debts: [],
  expenses: [],
  rawMaterials: [],
  staff: [],
  merchants: [],
  alerts: [],
};

/** Stands in when the shop could not be read or was never saved. */
export function fallbackShop(session: Session): AppShop {
  return {
    merchant_id: session.merchant.id,
    name: session.merchant.name,
    business_type: session.merchant.business_type === "restaurant" ? "restaurant" : "retail",
    feature_flags: {},
    exchange_rate: 1,
    archived_months: [],
  };
}

/** The shop as `upsertShop` answers it, with the invoice counter, which is no setting, kept. */
export function shopFromSaved(saved: Record<string, unknown>, before: AppShop | null): AppShop {
  const { repriced: _repriced, recipe_costs: _recipeCosts, ...settings } = saved;
  const shop = {
    ...settings,
    merchant_id: String(settings.merchant_id ?? before?.merchant_id ?? "local"),
  } as AppShop;
  if (before?.inv_counter !== undefined && shop.inv_counter === undefined)
    shop.inv_counter = before.inv_counter;
  return shop;
}

export interface SoldLine {
  product_id?: string | null;
  qty?: unknown;
}

export interface LocalSale {
  invoice: InvoiceRecord;
  lines: readonly SoldLine[];
  newClient?: ClientRecord | null;
  debt?: DebtTxnRecord | null;
  invCounter?: number | null;
  updatedClient?: (Partial<ClientRecord> & { id: string }) | null;
}

/** What a saved sale changes in the working copy, shown at once before the reload. */
export function withSaleApplied(data: AppData, sale: LocalSale): AppData {
  const sold = new Map<string, number>();
  for (const line of sale.lines) {
    if (!line.product_id) continue;
    sold.set(line.product_id, (sold.get(line.product_id) ?? 0) + parseQty(line.qty));
  }
  const shop =
    data.shop && sale.invCounter != null
      ? { ...data.shop, inv_counter: sale.invCounter }
      : data.shop;
  // Only the sold products' records change; the list keeps its index and the catalogue's filters.
  const products = withProductsReplaced(
    data.products,
    (product) =>
      product.track_stock === false
        ? product
        : { ...product, qty: Math.max(0, parseQty(product.qty - sold.get(product.id)!)) },
    sold.keys(),
  );
  const invoices = [
    sale.invoice,
    ...data.invoices.filter((invoice) => invoice.id !== sale.invoice.id),
  ];

  // The backend may have found the new customer's account already stored (by phone, else name):
  // the sale is that account's, and the screen's own new client was never made.
  const account = sale.invoice.client_id;
  const newClient =
    sale.newClient && (!account || account === sale.newClient.id) ? sale.newClient : null;
  let clients = data.clients;
  const updated = sale.updatedClient;
  if (updated) {
    clients = clients.map((client) =>
      client.id === updated.id ? { ...client, ...updated } : client,
    );
  } else if (newClient && !clients.some((client) => client.id === newClient.id)) {
    clients = [newClient, ...clients];
  }
  const debt =
    sale.debt && account && sale.debt.client_id !== account
      ? { ...sale.debt, client_id: account }
      : sale.debt;
  const debts = debt ? [debt, ...data.debts] : data.debts;
  return { ...data, shop, products, invoices, clients, debts };
}

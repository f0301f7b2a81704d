// The data load: seven actions at once, then the optional ones, with each action's fallback.
import type { AnyActionCall, DbCall } from "../products/productsPageProps";
import { hasPermission, type Session } from "../signin/localSession";
import { type AppData, type AppShop, fallbackShop } from "./appData";
import { isPlainObject } from "../../domain/json";

export type LoadResult = { ok: true; data: AppData } | { ok: false; message: string };

const LOAD_FAILED = "فشل تحميل البيانات";

function orElse<T>(promise: Promise<T>, fallback: T): Promise<T> {
  return promise.catch(() => fallback);
}

function list<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

export async function loadAppData(
  session: Session,
  dbCall: DbCall,
  any: AnyActionCall,
): Promise<LoadResult> {
  const products = dbCall("getProducts", {}).then(
    (answer) => ({ ok: true as const, answer }),
    (error: unknown) => ({ ok: false as const, error }),
  );
  const [shop, loaded, invoices, clients, debts, expenses, rawMaterials] = await Promise.all([
    orElse<unknown>(dbCall("getShop", {}), null),
    products,
    orElse<unknown>(
      dbCall("listInvoices", { limit: 200, today: true }).then((page) => page.invoices),
      [],
    ),
    orElse<unknown>(dbCall("getClients", {}), []),
    orElse<unknown>(dbCall("getDebtTxns", {}), []),
    orElse<unknown>(any("getExpenses", {}), []),
    orElse<unknown>(any("getRawMaterials", {}), []),
  ]);
  const staff = hasPermission(session.permissions, "staff")
    ? await orElse<unknown>(any("getStaff", {}), [])
    : [];
  const merchants = session.merchant._isAdmin
    ? await orElse<unknown>(any("getMerchants", {}), [])
    : [];

  if (!loaded.ok) {
    const message = loaded.error instanceof Error ? loaded.error.message : "";
    return { ok: false, message: message.trim() ? message : LOAD_FAILED };
  }
  return {
    ok: true,
    data: {
      shop: isPlainObject(shop) ? (shop as AppShop) : fallbackShop(session),
      products: list(loaded.answer),
      invoices: list(invoices),
      clients: list(clients),
      debts: list(debts),
      expenses: list(expenses),
      rawMaterials: list(rawMaterials),
      staff: list(staff),
      merchants: list(merchants),
      alerts: [],
    },
  };
}

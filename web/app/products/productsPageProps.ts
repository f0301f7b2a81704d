import type { ActionAnswer, ActionName, ActionPayload } from "../../backend/actions/actionTable";
import type { ShopSettings } from "../../backend/shop/shopSettings";
import type { ProductRecord } from "../../backend/products/productRecords";

/** A database action through the bridge; rejects with an error carrying the Arabic message. */
export type DbCall = <K extends ActionName>(
  action: K,
  payload?: ActionPayload<K>,
) => Promise<ActionAnswer<K>>;
/** A database action by any name, for actions that later builds add to the table. */
export type AnyActionCall = (action: string, payload: unknown) => Promise<unknown>;

export type ProductsShop = ShopSettings & Record<string, unknown>;

/** What the products page takes of the root's page props, and the call it sends actions with. */
export interface ProductsScreenProps {
  data: { shop: ProductsShop | null; products: ProductRecord[] };
  loading?: boolean;
  notify: (text: string, type?: "ok" | "err") => void;
  refreshAll: () => Promise<unknown>;
  dbCall: DbCall;
}

/** The text of a failed call, or the fallback when it carries none. */
export function failureText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message.trim() ? message : fallback;
}

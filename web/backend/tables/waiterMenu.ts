/** What the shop network serves to waiters: the menu and the tables with their open orders. */
import type { TableModifier } from "../../domain/tables/tableLines.types";
import { DEFAULT_UNIT } from "../../domain/tables/roundLines";
import type { DbHandle } from "../../storage/dbHandle.types";
import { tableCount } from "../shop/shopSettings";
import { readShopSettings, type StoredShopSettings } from "../shop/readShopSettings";
import { menuProductRows, roundProductOf } from "./menuProducts";
import { openTableOrders, type TableOrder } from "./tableOrderRecords";

const PRODUCT_TITLE = "Dafrel";

export interface WaiterMenuProduct {
  id: string;
  name: string;
  category: string;
  unit: string;
  price: number;
  modifiers: TableModifier[];
}

export interface WaiterMenu {
  shop: { name: string; table_count: number };
  categories: string[];
  products: WaiterMenuProduct[];
}

/** The shop's own category order first, then categories it lacks in order of first use; empty ones skipped. */
function menuCategories(shopOrder: unknown, products: readonly WaiterMenuProduct[]): string[] {
  const used = [
    ...new Set(products.map((product) => product.category).filter((name) => name !== "")),
  ];
  const listed = (Array.isArray(shopOrder) ? shopOrder : []).filter(
    (name): name is string => typeof name === "string" && used.includes(name),
  );
  const ordered = [...new Set(listed)];
  return [...ordered, ...used.filter((name) => !ordered.includes(name))];
}

/** `read`: the shop settings when the caller has read them already. */
export async function waiterMenu(db: DbHandle, read?: StoredShopSettings): Promise<WaiterMenu> {
  const shop = read ?? (await readShopSettings(db));
  const products = (await menuProductRows(db)).map((row) => {
    const product = roundProductOf(row);
    return {
      id: product.id,
      name: product.name,
      category: row.category ?? "",
      unit: product.unit || DEFAULT_UNIT,
      price: product.price_minor / 100,
      modifiers: product.modifiers,
    };
  });
  return {
    shop: {
      name: typeof shop.name === "string" && shop.name ? shop.name : PRODUCT_TITLE,
      table_count: tableCount(shop.table_count),
    },
    categories: menuCategories(shop.product_categories, products),
    products,
  };
}

export interface TableSlot {
  no: number;
  order: TableOrder | null;
}

export async function listTables(db: DbHandle, read?: StoredShopSettings): Promise<TableSlot[]> {
  const count = tableCount((read ?? (await readShopSettings(db))).table_count);
  const open = new Map((await openTableOrders(db)).map((order) => [order.table_no, order]));
  return Array.from({ length: count }, (_, index) => ({
    no: index + 1,
    order: open.get(index + 1) ?? null,
  }));
}

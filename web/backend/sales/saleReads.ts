/**
 * What a sale reads before it writes, in one statement: the shop settings, whether the invoice id
 * is known, the offers in force at the sale's time and the sold products' cost and stock rule.
 */
import type { OfferRecord } from "../../domain/sales/offerTypes";
import type { DbHandle } from "../../storage/dbHandle.types";
import { parseJsonObject } from "../../domain/json";
import { inForceAt } from "../offers/offerQueries";
import { OFFER_ORDER, offerFromRow, type OfferRow } from "../offers/offerRows";
import type { StoredShopSettings } from "../shop/readShopSettings";

export interface SaleProduct {
  [column: string]: unknown;
  id: string;
  cost_minor: number;
  track_stock: number;
}

export interface SaleReads {
  settings: StoredShopSettings;
  known: boolean;
  offers: OfferRecord[];
  products: Map<string, SaleProduct>;
}

// ?1 the invoice id, ?2 the product ids as a JSON list, ?3 the sale's time.
const READ_FOR_SALE = `SELECT
  (SELECT value_json FROM settings WHERE key = 'shop') AS shop_json,
  EXISTS (SELECT 1 FROM invoices WHERE id = ?1) AS known,
  (SELECT json_group_array(json_object('id', id, 'kind', kind, 'name', name, 'rule_json', rule_json, 'starts_at', starts_at,
       'ends_at', ends_at, 'stopped_at', stopped_at, 'replaces', replaces, 'created_by', created_by, 'created_at', created_at))
     FROM (SELECT * FROM offers WHERE ${inForceAt("?3")} ${OFFER_ORDER})) AS offers_json,
  (SELECT json_group_array(json_object('id', id, 'cost_minor', cost_minor, 'track_stock', track_stock))
     FROM products WHERE id IN (SELECT value FROM json_each(?2))) AS products_json`;

interface ReadRow {
  [column: string]: unknown;
  shop_json: unknown;
  known: number;
  offers_json: string;
  products_json: string;
}

export async function readForSale(
  db: DbHandle,
  invoiceId: string,
  productIds: readonly string[],
  at: string,
): Promise<SaleReads> {
  const [row] = await db.all<ReadRow>(READ_FOR_SALE, [
    invoiceId,
    JSON.stringify([...new Set(productIds)]),
    at,
  ]);
  const products = JSON.parse(row.products_json) as SaleProduct[];
  return {
    settings: parseJsonObject<StoredShopSettings>(row.shop_json),
    known: Boolean(row.known),
    offers: (JSON.parse(row.offers_json) as OfferRow[]).map(offerFromRow),
    products: new Map(products.map((product) => [product.id, product])),
  };
}

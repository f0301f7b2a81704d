/** The offers in force at a time, as sales, returns and amendments evaluate them. */
import type { OfferCartLine, OfferRecord } from "../../domain/sales/offerTypes";
import { baseUnitPrice } from "../../domain/sales/offerRecords";
import type { DbHandle } from "../../storage/dbHandle.types";
import { parseStoredJson } from "../../domain/json";
import { OFFER_ORDER, offerFromRow, type OfferRow } from "./offerRows";

/** Offers in force at the time bound to `at` (a parameter such as "?" or "?3"). The last condition keeps offers created after that time away from a sale dated earlier. */
export const inForceAt = (at: string) =>
  `starts_at <= ${at} AND (ends_at IS NULL OR ${at} < ends_at) AND (stopped_at IS NULL OR ${at} < stopped_at) AND created_at <= ${at}`;
const IN_FORCE_AT = inForceAt("?");

export async function activeOffersAt(db: DbHandle, at: string): Promise<OfferRecord[]> {
  const rows = await db.all<OfferRow>(`SELECT * FROM offers WHERE ${IN_FORCE_AT} ${OFFER_ORDER}`, [
    at,
    at,
    at,
    at,
  ]);
  return rows.map(offerFromRow);
}

/** The offers in force at the sale's time, plus those the invoice recorded even if stopped since. */
export async function offersForInvoice(
  db: DbHandle,
  at: string,
  recordedIds: string[],
): Promise<OfferRecord[]> {
  const ids = [...new Set(recordedIds.filter((id) => id))];
  const rows = await db.all<OfferRow>(
    `SELECT * FROM offers WHERE (${IN_FORCE_AT}) OR id IN (SELECT value FROM json_each(?)) ${OFFER_ORDER}`,
    [at, at, at, at, JSON.stringify(ids)],
  );
  return rows.map(offerFromRow);
}

/** Current and scheduled offers; the screen filters them by time itself. */
export async function currentOffers(db: DbHandle, now: string): Promise<OfferRecord[]> {
  const rows = await db.all<OfferRow>(
    `SELECT * FROM offers WHERE stopped_at IS NULL AND (ends_at IS NULL OR ends_at > ?) ${OFFER_ORDER}`,
    [now],
  );
  return rows.map(offerFromRow);
}

/** What is left of an invoice's lines after returns, as the evaluation reads lines. */
export async function remainingLines(db: DbHandle, invoiceId: string): Promise<OfferCartLine[]> {
  const rows = await db.all<{
    product_id: string | null;
    qty: number;
    unit_price_minor: number;
    modifiers_json: string;
  }>(
    "SELECT product_id, qty_milli - returned_qty_milli AS qty, unit_price_minor, modifiers_json FROM invoice_lines WHERE invoice_id = ? ORDER BY position",
    [invoiceId],
  );
  return rows.map((row) => ({
    product_id: row.product_id,
    qty_milli: row.qty,
    unit_minor: row.unit_price_minor,
    base_minor: baseUnitPrice(row.unit_price_minor, parseStoredJson(row.modifiers_json)),
  }));
}

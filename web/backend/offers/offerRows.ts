/** Offers as stored, and their reading into `OfferRecord`s. */
import type { OfferListItem, OfferRecord } from "../../domain/sales/offerTypes";
import { offerState } from "../../domain/sales/offerState";
import { parseJsonObject } from "../../domain/json";

/** Every evaluation sees offers oldest first. */
export const OFFER_ORDER = "ORDER BY created_at, rowid";

export interface OfferRow {
  [column: string]: unknown;
  id: string;
  kind: string;
  name: string;
  rule_json: string;
  starts_at: string;
  ends_at: string | null;
  stopped_at: string | null;
  replaces: string | null;
  created_by: string;
  created_at: string;
}

export function offerFromRow(row: OfferRow): OfferRecord {
  return {
    id: row.id,
    kind: row.kind,
    name: row.name,
    rule: parseJsonObject(row.rule_json),
    starts_at: row.starts_at,
    ends_at: row.ends_at ?? null,
    stopped_at: row.stopped_at ?? null,
    created_at: row.created_at,
  };
}

export function offerListItem(row: OfferRow, now: string): OfferListItem {
  const offer = offerFromRow(row);
  return { ...offer, replaces: row.replaces ?? null, state: offerState(offer, now) };
}

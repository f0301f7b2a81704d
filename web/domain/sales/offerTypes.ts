/** Offers as stored and as applied; amounts in minor units, quantities in milli units. */

export const OFFER_KINDS = ["price", "quantity", "combo", "invoice"] as const;
export type OfferKind = (typeof OFFER_KINDS)[number];

export type OfferState = "active" | "scheduled" | "ended" | "stopped";

export interface PriceRule {
  product_id: string;
  percent?: number;
  price_minor?: number;
}

export interface QuantityRule {
  product_id: string;
  buy_milli: number;
  free_milli?: number;
  pay_minor?: number;
}

export interface ComboItem {
  product_id: string;
  qty_milli: number;
}

export interface ComboRule {
  items: ComboItem[];
  price_minor: number;
}

export interface InvoiceRule {
  min_total_minor: number;
  percent?: number;
  amount_minor?: number;
}

export type OfferRule = PriceRule | QuantityRule | ComboRule | InvoiceRule;

/** An offer as read back; `rule` is whatever `rule_json` held (an empty object when unreadable). */
export interface OfferRecord {
  id: string;
  kind: string;
  name: string;
  rule: Partial<OfferRule> | Record<string, unknown>;
  starts_at: string;
  ends_at: string | null;
  stopped_at: string | null;
  created_at: string;
}

export interface OfferListItem extends OfferRecord {
  replaces: string | null;
  state: OfferState;
}

/** One cart or invoice line as the evaluation sees it. */
export interface OfferCartLine {
  product_id: string | null;
  qty_milli: number;
  /** Unit price with modifier surcharges. */
  unit_minor: number;
  /** Unit price without them: offers discount the product, not its extras. */
  base_minor: number;
}

export interface AppliedOffer {
  id: string;
  kind: string;
  name: string;
  amount_minor: number;
  product_ids: string[];
}

export interface OfferEvaluation {
  applied: AppliedOffer[];
  total_minor: number;
}

/** An applied offer as an invoice keeps it in its `extra_json`. */
export interface RecordedOffer {
  id: string;
  kind: string;
  name: string;
  amount_minor: number;
}

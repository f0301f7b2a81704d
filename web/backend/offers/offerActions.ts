import type { DbHandle } from "../../storage/dbHandle.types";
import type { OfferRecord } from "../../domain/sales/offerTypes";
import { defineActions } from "../actions/actionContext";
import { offerFromRow, offerListItem, type OfferRow } from "./offerRows";
import { currentOffers } from "./offerQueries";
import { offerRuleFromUi } from "./offerRuleInput";
import { insertOffer, readOffer, stopOfferRow } from "./offerStore";

/** An offer as the offers page sends it: the rule in pounds and units. */
export interface OfferInput {
  kind?: unknown;
  name?: unknown;
  rule?: unknown;
  starts_at?: unknown;
  ends_at?: unknown;
}

function storedForm(payload: OfferInput) {
  return { ...payload, rule: offerRuleFromUi(payload.kind, payload.rule) };
}

async function offerAfterStop(db: DbHandle, id: string): Promise<OfferRecord> {
  const row = await readOffer(db, id);
  if (!row) throw new Error(`offer ${id} vanished after stopping`);
  return offerFromRow(row);
}

export const offerActions = defineActions({
  async getActiveOffers(_payload: Record<string, never>, { db, now }) {
    return currentOffers(db, now);
  },

  async getOffers(_payload: Record<string, never>, { db, now }) {
    const rows = await db.all<OfferRow>(
      "SELECT * FROM offers ORDER BY created_at DESC, rowid DESC",
    );
    return rows.map((row) => offerListItem(row, now));
  },

  async addOffer(payload: OfferInput, { db, now, ctx }) {
    return db.transaction(() => insertOffer(db, storedForm(payload), ctx.user_id, now));
  },

  async replaceOffer(payload: OfferInput & { id?: unknown }, { db, now, ctx }) {
    const id = String(payload.id ?? "");
    return db.transaction(async () => {
      await stopOfferRow(db, id, ctx.user_id, now, "replaced");
      return insertOffer(db, storedForm(payload), ctx.user_id, now, id);
    });
  },

  async stopOffer(payload: { id?: unknown }, { db, now, ctx }) {
    const id = String(payload.id ?? "");
    return db.transaction(async () => {
      await stopOfferRow(db, id, ctx.user_id, now, "stop");
      return offerAfterStop(db, id);
    });
  },
});

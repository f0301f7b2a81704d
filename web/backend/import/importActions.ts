import { isBlank } from "../../domain/numbers";
import { fromMinor } from "../../domain/money";
import { cutToCodePoints } from "../../domain/text";
import { defineActions } from "../actions/actionContext";
import { isRestaurant } from "../shop/shopSettings";
import { readShopSettings } from "../shop/readShopSettings";
import { importClientRows } from "./clientImport";
import { importProductRows } from "./productImport";
import { plainObject } from "../../domain/json";

/** The file name kept in the audit row; absent when empty. */
function sourceOf(value: unknown): string | undefined {
  const source = typeof value === "string" ? cutToCodePoints(value, 80) : "";
  return source ? source : undefined;
}

const hasQuantity = (item: unknown): boolean => !isBlank(plainObject(item).qty);

export const importActions = defineActions({
  async importProducts(
    payload: {
      items?: unknown;
      update_prices?: unknown;
      source?: unknown;
      /** A slice of a larger file: whether any row of the whole file has a quantity. */
      quantities_in_file?: unknown;
    },
    { db, now, ctx },
  ) {
    // A shop counts everything; a restaurant's menu without quantities is made to order.
    const restaurant = isRestaurant((await readShopSettings(db)).business_type);
    const items = payload.items;
    const track =
      !restaurant ||
      payload.quantities_in_file === true ||
      (Array.isArray(items) && items.some(hasQuantity));
    return importProductRows(db, items, {
      update_prices: Boolean(payload.update_prices),
      track_stock: track,
      user_id: ctx.user_id,
      now,
      source: sourceOf(payload.source),
    });
  },

  async importClients(payload: { clients?: unknown; source?: unknown }, { db, now, ctx }) {
    const answer = await importClientRows(db, payload.clients, {
      user_id: ctx.user_id,
      now,
      source: sourceOf(payload.source),
    });
    return { ...answer, opening: fromMinor(answer.opening_minor) };
  },
});

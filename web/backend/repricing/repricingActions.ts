import { DomainError } from "../../domain/errors";
import { readNumber } from "../../domain/numbers";
import { previewRepricing } from "./dollarRepricing";
import { defineActions } from "../actions/actionContext";
import { fromMinor } from "../../domain/money";

export const repricingActions = defineActions({
  async previewDollarRepricing(payload: { exchange_rate?: unknown; price_rounding_step?: unknown }, { db }) {
    const rate = readNumber(payload.exchange_rate);
    if (!(rate > 1)) throw new DomainError("INVALID", "اكتب سعر صرف صحيحًا");
    const step = Math.max(0, readNumber(payload.price_rounding_step));
    const entries = await previewRepricing(db, rate, step);
    return entries.map((entry) => ({
      id: entry.id,
      name: entry.name,
      dollar_price: entry.dollar_price,
      old_sell: fromMinor(entry.old_sell_minor),
      new_sell: fromMinor(entry.new_sell_minor),
      old_buy: fromMinor(entry.old_buy_minor),
      new_buy: fromMinor(entry.new_buy_minor),
      recipe_cost: entry.recipe_cost,
    }));
  },
});

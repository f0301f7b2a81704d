import { DomainError } from "../../domain/errors";
import { isBlank, numberOrNaN } from "../../domain/numbers";
import { previewRepricing } from "./dollarRepricing";
import { defineActions } from "../actions/actionContext";
import { fromMinor } from "../../domain/money";

export const repricingActions = defineActions({
  async previewDollarRepricing(
    payload: { exchange_rate?: unknown; price_rounding_step?: unknown },
    { db },
  ) {
    const rate = numberOrNaN(payload.exchange_rate);
    if (!(rate > 1)) throw new DomainError("INVALID", "اكتب سعر صرف صحيحًا");
    const step = isBlank(payload.price_rounding_step)
      ? 0
      : numberOrNaN(payload.price_rounding_step);
    if (Number.isNaN(step)) throw new DomainError("INVALID", "خطوة التقريب غير صحيحة");
    const entries = await previewRepricing(db, rate, Math.max(0, step));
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

/**
 * The offers page sends rules in pounds and units; they are stored in minor and milli units. A
 * number that is mistyped stays NaN, which the rule's validation refuses with its own message.
 */
import { plainObject } from "../../domain/json";
import { milliOrNaN, minorOrNaN } from "../../domain/money";
import { isBlank, numberOrNull } from "../../domain/numbers";

type Input = Record<string, unknown>;

const isGiven = (value: unknown) => !isBlank(value);

function productId(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

/** A percentage stays a percentage; a text that is not one is kept so validation names it. */
function percentOf(value: unknown): unknown {
  return typeof value === "string" ? (numberOrNull(value) ?? value) : value;
}

export function offerRuleFromUi(kind: unknown, rule: unknown): Input {
  const input = plainObject<Input>(rule);
  switch (kind) {
    case "price":
      return isGiven(input.percent)
        ? { product_id: productId(input.product_id), percent: percentOf(input.percent) }
        : { product_id: productId(input.product_id), price_minor: minorOrNaN(input.price) };
    case "quantity": {
      const buy = { product_id: productId(input.product_id), buy_milli: milliOrNaN(input.buy) };
      return isGiven(input.free)
        ? { ...buy, free_milli: milliOrNaN(input.free) }
        : { ...buy, pay_minor: minorOrNaN(input.pay) };
    }
    case "combo":
      return {
        items: (Array.isArray(input.items) ? input.items : []).map((item) => {
          const entry = plainObject<Input>(item);
          return { product_id: productId(entry.product_id), qty_milli: milliOrNaN(entry.qty) };
        }),
        price_minor: minorOrNaN(input.price),
      };
    case "invoice": {
      // A minimum left out means every invoice; one that is given must be a number.
      const minimum = {
        min_total_minor: isGiven(input.min_total) ? minorOrNaN(input.min_total) : 0,
      };
      return isGiven(input.percent)
        ? { ...minimum, percent: percentOf(input.percent) }
        : { ...minimum, amount_minor: minorOrNaN(input.amount) };
    }
    default:
      return {};
  }
}

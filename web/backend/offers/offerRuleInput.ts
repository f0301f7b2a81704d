/** The offers page sends rules in pounds and units; they are stored in minor and milli units. */
import { plainObject } from "../../domain/json";
import { toMilli, toMinor } from "../../domain/money";

type Input = Record<string, unknown>;

const isGiven = (value: unknown) =>
  value !== undefined && value !== null && !(typeof value === "string" && value.trim() === "");

function objectOf(value: unknown): Input {
  return plainObject<Input>(value);
}

function productId(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

/** A percentage stays a percentage; a text that is not one is kept so validation names it. */
function percentOf(value: unknown): unknown {
  return typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value)) ? Number(value) : value;
}

export function offerRuleFromUi(kind: unknown, rule: unknown): Input {
  const input = objectOf(rule);
  switch (kind) {
    case "price":
      return isGiven(input.percent)
        ? { product_id: productId(input.product_id), percent: percentOf(input.percent) }
        : { product_id: productId(input.product_id), price_minor: toMinor(input.price) };
    case "quantity": {
      const buy = { product_id: productId(input.product_id), buy_milli: toMilli(input.buy) };
      return isGiven(input.free) ? { ...buy, free_milli: toMilli(input.free) } : { ...buy, pay_minor: toMinor(input.pay) };
    }
    case "combo":
      return {
        items: (Array.isArray(input.items) ? input.items : []).map((item) => {
          const entry = objectOf(item);
          return { product_id: productId(entry.product_id), qty_milli: toMilli(entry.qty) };
        }),
        price_minor: toMinor(input.price),
      };
    case "invoice": {
      const minimum = { min_total_minor: toMinor(input.min_total) };
      return isGiven(input.percent)
        ? { ...minimum, percent: percentOf(input.percent) }
        : { ...minimum, amount_minor: toMinor(input.amount) };
    }
    default:
      return {};
  }
}

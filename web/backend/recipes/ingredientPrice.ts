/** A new purchase price for an ingredient, and the dish costs that follow it. */
import { dollarPricing } from "../../domain/dollarPricing";
import { DomainError } from "../../domain/errors";
import { isBlank, numberOrNull } from "../../domain/numbers";
import type { DbHandle } from "../../storage/dbHandle.types";
import { productForUi } from "../products/productRecords";
import { changeProduct, readLiveProduct } from "../products/productStore";
import { readShopSettings } from "../shop/readShopSettings";
import { costChangeForUi } from "./recipeGraphStore";

export interface IngredientPricePayload {
  id?: unknown;
  buy?: unknown;
  dollar_buy?: unknown;
}

function missingPrice(): never {
  throw new DomainError("INVALID_PRICE", "اكتب سعر الشراء");
}

/** An absent price is 0; a price that is not a number is refused, never read as 0. */
function priceOf(value: unknown): number {
  if (isBlank(value)) return 0;
  return numberOrNull(value) ?? missingPrice();
}

export async function updateIngredientPrice(
  db: DbHandle,
  payload: IngredientPricePayload,
  userId: string,
  now: string,
) {
  const id = payload.id == null ? "" : String(payload.id);
  return db.transaction(async () => {
    const row = await readLiveProduct(db, id);
    if (row.has_recipe) {
      throw new DomainError(
        "HAS_RECIPE",
        `كلفة «${row.name}» محسوبة من وصفته. عدّل الوصفة بدل السعر.`,
      );
    }
    const dollarBuy = priceOf(payload.dollar_buy);
    const buy = priceOf(payload.buy);
    if (!(dollarBuy > 0) && !(buy > 0)) missingPrice();
    if (dollarBuy > 0 && dollarPricing(await readShopSettings(db)).rate === null) {
      throw new DomainError("NO_RATE", "اضبط سعر الصرف من الإعدادات أولًا، ليُحسب السعر بالليرة.");
    }
    const changes = await changeProduct(
      db,
      id,
      dollarBuy > 0 ? { dollar_buy: dollarBuy } : { buy, dollar_buy: 0 },
      userId,
      now,
    );
    return {
      product: productForUi(await readLiveProduct(db, id)),
      changes: changes.map(costChangeForUi),
    };
  });
}

import { plainObject } from "../../domain/json";
import { DomainError } from "../../domain/errors";
import { readNumber } from "../../domain/numbers";
import { firstRow } from "../../storage/query";
import type { DbHandle } from "../../storage/dbHandle.types";
import { currentInvoiceCounter } from "../counters/counterStore";
import { applyRepricing } from "../repricing/dollarRepricing";
import { defineActions } from "../actions/actionContext";
import { readSetting, writeSetting } from "./settingsStore";
import { SHOP_KEYS, isRestaurant, storedShopValue, type ShopSettings } from "./shopSettings";

export type StoredShop = ShopSettings & Record<string, unknown>;

async function readShop(db: DbHandle): Promise<StoredShop | null> {
  const value = await readSetting(db, "shop");
  if (value === null) return null;
  return plainObject<StoredShop>(value);
}

async function anyInvoiceExists(db: DbHandle): Promise<boolean> {
  return (await firstRow(db, "SELECT 1 AS one FROM invoices LIMIT 1")) !== null;
}

export type ShopPatch = Partial<Record<(typeof SHOP_KEYS)[number], unknown>>;

export const shopActions = defineActions({
  async getShop(_payload: Record<string, never>, { db }) {
    const shop = await readShop(db);
    if (shop === null) return null;
    return { ...shop, merchant_id: "local", inv_counter: await currentInvoiceCounter(db) };
  },

  async upsertShop(payload: ShopPatch, { db, now, ctx }) {
    return db.transaction(async () => {
      const current = (await readShop(db)) ?? {};

      const newType =
        payload.business_type !== undefined ? payload.business_type : current.business_type;
      const kindChanges = isRestaurant(current.business_type) !== isRestaurant(newType);
      if (kindChanges && current.kind_chosen === true && (await anyInvoiceExists(db))) {
        throw new DomainError("KIND_LOCKED", "نوع المحل لا يتغيّر بعد أول بيعة");
      }

      const next: StoredShop = { ...current };
      for (const key of SHOP_KEYS) {
        if (Object.hasOwn(payload, key) && payload[key] !== undefined) {
          next[key] = storedShopValue(key, payload[key]) as never;
        }
      }
      if (kindChanges && !isRestaurant(newType)) {
        next.kitchen_screen = false;
        next.lan_enabled = false;
      }
      await writeSetting(db, "shop", next);
      const rate = readNumber(next.exchange_rate);
      const step = readNumber(next.price_rounding_step);
      const dollarsChanged =
        rate !== readNumber(current.exchange_rate) ||
        step !== readNumber(current.price_rounding_step);
      const counts = dollarsChanged
        ? await applyRepricing(db, rate, step, ctx.user_id, now)
        : { repriced: 0, recipe_costs: 0 };
      return [{ ...next, merchant_id: "local", ...counts }];
    });
  },
});

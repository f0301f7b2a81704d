/** Actions of the online service's screens; the desktop keeps none of their lists, only the branches-and-staff state in the shop setting. */
import { plainObject } from "../../domain/json";
import { defineActions } from "../actions/actionContext";
import { readSetting, writeSetting } from "../shop/settingsStore";

const none = async (): Promise<never[]> => [];

export const onlineActions = defineActions({
  getStaff: none,
  getRawMaterials: none,
  getMerchants: none,

  async updatePremiumOps(payload: { premium_ops?: unknown }, { db }) {
    return db.transaction(async () => {
      const shop = plainObject<Record<string, unknown>>((await readSetting(db, "shop")) ?? {});
      const premiumOps = Object.hasOwn(payload, "premium_ops") ? payload.premium_ops : payload;
      await writeSetting(db, "shop", { ...shop, premium_ops: premiumOps });
      return premiumOps;
    });
  },
});

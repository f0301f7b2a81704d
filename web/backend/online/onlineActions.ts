/** Lists that only the online service keeps; the desktop has none of them, and says so with empty lists. */
import { defineActions } from "../actions/actionContext";

const none = async (): Promise<never[]> => [];

export const onlineActions = defineActions({
  getStaff: none,
  getRawMaterials: none,
  getMerchants: none,
});

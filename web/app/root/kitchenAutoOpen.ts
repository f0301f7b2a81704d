// The kitchen window opens by itself once per page life, in a restaurant with the kitchen screen on.
import { shopBusinessType } from "../navigation/businessTypes";
import type { Session } from "../signin/localSession";
import type { AppShop } from "./appData";

let kitchenAutoOpened = false;

export function openKitchenOnce(
  session: Session | null,
  shop: AppShop | null,
  desktop: boolean,
): void {
  const kitchen = typeof window === "undefined" ? undefined : window.dafrelKitchen;
  if (!session || !kitchen || kitchenAutoOpened) return;
  const type = shopBusinessType(
    shop ? shop.business_type : session.merchant.business_type,
    desktop,
  );
  if (type !== "restaurant" || shop?.kitchen_screen !== true) return;
  kitchenAutoOpened = true;
  // The kitchen settings offer a manual opening, so a failure here stays quiet.
  Promise.resolve()
    .then(() => kitchen.open(true))
    .catch((error) => console.info("[dafrel] kitchen window did not open by itself", error));
}

/** Tests start each case from a fresh page life. */
export function resetKitchenAutoOpen(): void {
  kitchenAutoOpened = false;
}

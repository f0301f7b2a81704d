import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { cartDesk, cartEntry, type CartState, type CartWork, subscribeCarts } from "./cartMemory";
import { screenCart } from "./screenCart";

/** A cart outside a restaurant belongs to no table, though one was chosen before the kind changed. */
const withoutTable = (cart: CartState): CartState =>
  cart.tableOrder ? { ...cart, tableOrder: null } : cart;

/**
 * The cart of this user as the page's memory holds it: every screen reads the one copy, so an
 * answer that lands after the cashier left the page is on the screen they come back to. The
 * screen draws it as `screenCart` gives it: a sale just pressed is drawn by the pay buttons.
 */
export function usePosCart(userKey: string, restaurant: boolean) {
  const screen = useMemo(() => screenCart(userKey), [userKey]);
  const entry = useSyncExternalStore(screen.subscribe, screen.read, screen.read);
  const desk = useMemo(() => cartDesk(userKey), [userKey]);
  const cart = restaurant ? entry.cart : withoutTable(entry.cart);
  useEffect(() => {
    if (!restaurant && entry.cart.tableOrder && !entry.work) desk.change(withoutTable);
  }, [restaurant, entry, desk]);
  return { cart, entry, desk };
}

/** The pay and send buttons wait while the cart's work runs, but for a sale to send again. */
export const payWaits = (work: CartWork | null): boolean => work !== null && work !== "unsure";

/** The work of this user's cart at once, for the buttons that wait with it. */
export function useCartWork(userKey: string): CartWork | null {
  const read = useCallback(() => cartEntry(userKey).work, [userKey]);
  return useSyncExternalStore(subscribeCarts, read, read);
}

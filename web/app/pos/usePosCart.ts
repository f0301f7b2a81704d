import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import { cartDesk, cartEntry, type CartState, subscribeCarts } from "./cartMemory";

/** A cart outside a restaurant belongs to no table, though one was chosen before the kind changed. */
const withoutTable = (cart: CartState): CartState =>
  cart.tableOrder ? { ...cart, tableOrder: null } : cart;

/**
 * The cart of this user as the page's memory holds it: every screen reads the one copy, so an
 * answer that lands after the cashier left the page is on the screen they come back to.
 */
export function usePosCart(userKey: string, restaurant: boolean) {
  const read = useCallback(() => cartEntry(userKey), [userKey]);
  const entry = useSyncExternalStore(subscribeCarts, read, read);
  const desk = useMemo(() => cartDesk(userKey), [userKey]);
  const cart = restaurant ? entry.cart : withoutTable(entry.cart);
  useEffect(() => {
    if (!restaurant && entry.cart.tableOrder && !entry.work) desk.change(withoutTable);
  }, [restaurant, entry, desk]);
  return { cart, entry, desk };
}

import { useCallback, useEffect, useRef, useState } from "react";
import { type CartState, rememberCart, rememberedCart } from "./cartMemory";

/** A cart outside a restaurant belongs to no table, though one was chosen before the kind changed. */
const withoutTable = (cart: CartState): CartState =>
  cart.tableOrder ? { ...cart, tableOrder: null } : cart;

/**
 * The cart of this user, written back to the page's memory on every change. Changes apply at
 * once, in order, so `read` gives the cart as the last change left it, even before a render.
 */
export function usePosCart(userKey: string, restaurant: boolean) {
  const [cart, setCart] = useState<CartState>(() => {
    const remembered = rememberedCart(userKey);
    return restaurant ? remembered : withoutTable(remembered);
  });
  const current = useRef(cart);
  const update = useCallback(
    (change: (cart: CartState) => CartState) => {
      const next = change(current.current);
      current.current = next;
      rememberCart(userKey, next);
      setCart(next);
    },
    [userKey],
  );
  useEffect(() => {
    if (!restaurant && cart.tableOrder) update(withoutTable);
  }, [restaurant, cart.tableOrder, update]);
  const read = useCallback(() => current.current, []);
  return [cart, update, read] as const;
}

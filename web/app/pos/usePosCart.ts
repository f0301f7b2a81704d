import { useCallback, useEffect, useState } from "react";
import { type CartState, rememberCart, rememberedCart } from "./cartMemory";

/** A cart outside a restaurant belongs to no table, though one was chosen before the kind changed. */
const withoutTable = (cart: CartState): CartState =>
  cart.tableOrder ? { ...cart, tableOrder: null } : cart;

/** The cart of this user, written back to the page's memory on every change. */
export function usePosCart(userKey: string, restaurant: boolean) {
  const [cart, setCart] = useState<CartState>(() => {
    const remembered = rememberedCart(userKey);
    return restaurant ? remembered : withoutTable(remembered);
  });
  const update = useCallback(
    (change: (cart: CartState) => CartState) => {
      setCart((before) => {
        const next = change(before);
        rememberCart(userKey, next);
        return next;
      });
    },
    [userKey],
  );
  useEffect(() => {
    if (!restaurant && cart.tableOrder) update(withoutTable);
  }, [restaurant, cart.tableOrder, update]);
  return [cart, update] as const;
}

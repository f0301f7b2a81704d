import { useCallback, useState } from "react";
import { type CartState, rememberCart, rememberedCart } from "./cartMemory";

/** The cart of this user, written back to the page's memory on every change. */
export function usePosCart(userKey: string) {
  const [cart, setCart] = useState<CartState>(() => rememberedCart(userKey));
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
  return [cart, update] as const;
}

import { useCallback, useRef, useState } from "react";
import { type CartState, rememberCart, rememberedCart } from "./cartMemory";

/**
 * The cart of this user, written back to the page's memory on every change. Changes apply at
 * once, in order, so `read` gives the cart as the last change left it, even before a render.
 */
export function usePosCart(userKey: string) {
  const [cart, setCart] = useState<CartState>(() => rememberedCart(userKey));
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
  const read = useCallback(() => current.current, []);
  return [cart, update, read] as const;
}

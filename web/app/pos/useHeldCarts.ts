// The waiting strip's list: loaded when the screen opens and after every hold, resume and discard,
// on every screen that shows it: a parking another user's cart finishes shows on this one too.
import { useCallback, useEffect, useRef, useState } from "react";
import { type HeldCartEntry, heldList } from "./heldCarts";

const shown = new Set<() => void>();

const reloadEvery = () => {
  for (const reload of shown) reload();
};

export function useHeldCarts(): [HeldCartEntry[], () => void] {
  const [held, setHeld] = useState<HeldCartEntry[]>([]);
  const latest = useRef(0);
  const reload = useCallback(() => {
    const request = ++latest.current;
    heldList().then(
      (list) => {
        if (request === latest.current) setHeld(list);
      },
      // A failed load keeps the list the cashier already sees.
      () => undefined,
    );
  }, []);
  useEffect(() => {
    shown.add(reload);
    reload();
    return () => {
      shown.delete(reload);
    };
  }, [reload]);
  return [held, reloadEvery];
}

// The waiting strip's list: loaded when the screen opens and after every hold, resume and discard.
import { useCallback, useEffect, useRef, useState } from "react";
import { type HeldCartEntry, heldList } from "./heldCarts";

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
  useEffect(() => reload(), [reload]);
  return [held, reload];
}

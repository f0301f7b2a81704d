// How many cards of the board to draw. A board opened on a long list draws the first screenful,
// then a few more cards each frame until all are there: a slow tablet shows the tickets at once
// instead of freezing while it draws them all. Lists after that are drawn whole, since only the
// cards that changed are drawn again.
import { useEffect, useState } from "react";

/** A tablet's screenful and more; a wide kitchen screen fills in the next frame. */
export const FIRST_CARDS = 12;
export const CARDS_PER_FRAME = 12;

export function useCardsDrawn(total: number): number {
  const [drawn, setDrawn] = useState(FIRST_CARDS);
  useEffect(() => {
    if (drawn === Infinity || total === 0) return;
    if (drawn >= total) {
      setDrawn(Infinity);
      return;
    }
    const frame = requestAnimationFrame(() => setDrawn((was) => was + CARDS_PER_FRAME));
    return () => cancelAnimationFrame(frame);
  }, [drawn, total]);
  return drawn;
}

// What the sales screen draws of a user's cart. The backend runs in the page, so whatever the
// page draws between a press of a pay button and the answer delays the sale: the press changes
// only the state of the buttons that wait with the sale (each reads the cart's work itself), and
// the rest of the screen, the cart's lines and fields locked, draws the running sale with its
// next change, or once the sale has run a moment. Until then the cart refuses changes itself.
import { type CartEntry, cartEntry, subscribeCarts } from "./cartMemory";

/** How long a sale runs before the whole screen shows it, its lines and fields locked. */
export const SALE_SHOWN_AFTER_MS = 250;

/** Runs `run` once the moment has passed; answers how to cancel it. */
export type MomentTimer = (run: () => void) => () => void;

const afterMoment: MomentTimer = (run) => {
  const timer = setTimeout(run, SALE_SHOWN_AFTER_MS);
  return () => clearTimeout(timer);
};

/** The entry differs from the one drawn only by a sale begun on it (and what it sent). */
const onlyPressed = (drawn: CartEntry, entry: CartEntry) =>
  drawn.work === null &&
  entry.work === "sale" &&
  drawn.cart === entry.cart &&
  drawn.next === entry.next;

/** Both are the same press: what the sale sent joins its entry after it began. */
const samePress = (pressed: CartEntry | null, entry: CartEntry) =>
  pressed !== null &&
  pressed.work === entry.work &&
  pressed.cart === entry.cart &&
  pressed.next === entry.next;

export interface ScreenCart {
  subscribe: (listener: () => void) => () => void;
  /** The user's entry, or the one drawn while a sale just pressed on it is all that changed. */
  read: () => CartEntry;
}

export function screenCart(userKey: string, moment: MomentTimer = afterMoment): ScreenCart {
  let drawn = cartEntry(userKey);
  /** The pressed entry whose moment has passed. */
  let due: CartEntry | null = null;
  return {
    read() {
      const entry = cartEntry(userKey);
      if (!onlyPressed(drawn, entry) || samePress(due, entry)) drawn = entry;
      return drawn;
    },
    subscribe(listener) {
      let timed: CartEntry | null = null;
      let cancel = () => undefined as void;
      const stop = subscribeCarts(() => {
        const entry = cartEntry(userKey);
        // Once per press: other users' carts write too, and the sale adds what it sent.
        if (onlyPressed(drawn, entry) && !samePress(timed, entry)) {
          cancel();
          timed = entry;
          cancel = moment(() => {
            due = entry;
            listener();
          });
        }
        listener();
      });
      return () => {
        stop();
        cancel();
      };
    },
  };
}
